/*
 * Opens a recording by parsing its session file, then walking the frame list line by line into an
 * index of offsets and lengths. Frames and session calls are not kept whole: a later read fetches
 * the line's bytes again by its index entry and parses them anew. The walk can stop after a wanted
 * number of frames and go on later, from where the line reader stands. The first bad line ends it
 * for good, and its message is repeated to later callers who want more frames. Failures,
 * exceptions among them, come back as false with one line of text.
 */
#include "recording/RecReader.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "camera/CameraEntries.h"
#include "system/CaughtFailure.h"

namespace rec {

namespace {

// The most frames a recording may hold: 155 hours at 30 frames a second, an index of half a
// gigabyte. A frame list beyond it is not a recording this reader plays.
constexpr size_t kMaxFrames = size_t{1} << 24;

std::string FrameWhere(const std::string& file, int64_t frame) {
    return file + ", frame " + std::to_string(frame);
}

// Called inside a catch handler: what failed (memory, above all) as the reader's one line.
// If even that line cannot be made, err is left empty.
void SayCaught(const std::string& where, std::string* err) noexcept {
    const char* why = CaughtFailure();
    // Joining the strings allocates, and may throw again just after memory ran out. An exception
    // leaving this noexcept function would end the process, so it stops here.
    try {
        *err = where + ": " + why;
    } catch (...) {
        err->clear();
    }
}

// Whether name is in folder: present, even as a link to nothing, or unknown because the
// system will not say (the open that follows gives the reason).
bool Present(const std::string& folder, std::string_view name) {
    const std::string path = JoinPath(folder, name);
    std::error_code ec;
    // The path is UTF-8, and going through u8string keeps it so where narrow strings are read in
    // another code page. symlink_status looks at the link itself, which is why a dangling one
    // counts as present.
    const std::filesystem::file_status st = std::filesystem::symlink_status(
        std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size())),
        ec);
    if (ec) {
        // Just these two errors prove the name absent. Any other, such as permission denied,
        // counts as present.
        return ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
    }
    return st.type() != std::filesystem::file_type::not_found;
}

}  // namespace

bool IsRecordingFolder(const std::string& folder) {
    // Either file makes it one: a recording that lost one of them is a broken recording, not
    // a folder of depth images.
    return Present(folder, kSessionFile) || Present(folder, kFramesFile);
}

// Clears what an earlier recording left, so one object can be opened again. The session is read
// first, and if that fails the frame list is not opened.
bool CRecording::Start(const std::string& folder, std::string* err) {
    m_strFolder = folder;
    m_strFramesPath = JoinPath(folder, kFramesFile);
    m_index.clear();
    m_calls.clear();
    m_nDropped = 0;
    m_bCutShort = false;
    m_bAllRead = false;
    m_bBroken = false;
    m_strBroken.clear();
    m_nLineNo = 0;
    m_lines.Close();
    return ReadSession(err) && m_lines.Open(m_strFramesPath, kMaxLineBytes, err);
}

bool CRecording::Open(const std::string& folder, bool bDecodeImages, std::string* err) {
    // No index can reach this count, so the reading goes on to the end of the file or the first
    // error.
    return OpenLines(folder, std::numeric_limits<size_t>::max(), bDecodeImages, err);
}

bool CRecording::OpenFirst(const std::string& folder, size_t frames, std::string* err) {
    return OpenLines(folder, frames, false, err);
}

// The count must be at least 1: with 0, ReadLines returns at once, the index stays empty and the
// open fails. A list holding session calls but no frame fails in the same way.
bool CRecording::OpenLines(const std::string& folder, size_t frames, bool bDecodeImages,
                           std::string* err) {
    try {
        if (!Start(folder, err) || !ReadLines(frames, bDecodeImages, err)) {
            return false;
        }
    } catch (...) {
        SayCaught(folder, err);
        return false;
    }
    if (m_index.empty()) {
        *err = m_strFramesPath + ": the recording holds no frame";
        return false;
    }
    return true;
}

// The count is a total, not an increment: after OpenFirst with 10, asking for 25 reads up to 15
// more.
bool CRecording::ReadMore(size_t frames, std::string* err) {
    return ReadLines(frames, false, err);
}

bool CRecording::ReadSession(std::string* err) {
    const std::string path = JoinPath(m_strFolder, kSessionFile);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kMaxSessionBytes, &bytes, err)) {
        *err = path + ": " + *err;
        return false;
    }
    std::string why;
    if (!ParseSession(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      &m_session, &why)) {
        *err = path + ": " + why;
        return false;
    }
    return true;
}

bool CRecording::ReadLines(size_t frames, bool bDecode, std::string* err) {
    // This comes before the broken test, so frames indexed ahead of a bad line stay usable. If the
    // 8th frame was bad, asking for 7 still succeeds and asking for 8 gives the kept error.
    if (m_bAllRead || m_index.size() >= frames) {
        return true;
    }
    // A bad line ends the reading for good: what follows it is not read as if it were next.
    if (m_bBroken) {
        *err = m_strBroken.empty() ? std::string("out of memory") : m_strBroken;
        return false;
    }
    // Stays false when ReadOn throws, so an exception breaks the recording just as a bad line
    // does.
    bool ok = false;
    try {
        ok = ReadOn(frames, bDecode, err);
    } catch (...) {
        SayCaught(m_strFramesPath, err);
    }
    if (!ok) {
        m_bBroken = true;
        m_lines.Close();
        // Copying the message may itself run out of memory. An empty text is then kept, which the
        // test above reports as out of memory.
        try {
            m_strBroken = *err;
        } catch (...) {
            m_strBroken.clear();
        }
    }
    return ok;
}

bool CRecording::ReadOn(size_t frames, bool bDecode, std::string* err) {
    // Session calls do not count towards the wanted frames. Calls that follow the last wanted
    // frame stay unread until more frames are asked for.
    while (!m_bAllRead && m_index.size() < frames) {
        uint64_t offset = 0;
        std::string why;
        switch (m_lines.Next(&m_strLine, &offset, &why)) {
            case CLineReader::ELine::Line:
                ++m_nLineNo;
                if (!TakeLine(m_strLine, offset, bDecode, err)) {
                    return false;
                }
                break;
            case CLineReader::ELine::CutShort:
                // The recorder writes each line whole; a line without its end is where a
                // killed recorder stopped.
                m_bCutShort = true;
                [[fallthrough]];
            case CLineReader::ELine::End:
                // The break below leaves only the switch; this flag is what ends the loop and
                // makes later calls return at once.
                m_bAllRead = true;
                m_lines.Close();
                break;
            // m_nLineNo counts the lines already handed to TakeLine, so the one that failed is the
            // next.
            case CLineReader::ELine::TooLong:
                *err = m_strFramesPath + ", line " + std::to_string(m_nLineNo + 1) +
                       ": longer than " + std::to_string(kMaxLineBytes) + " bytes";
                return false;
            case CLineReader::ELine::Failed:
                *err = m_strFramesPath + ": " + why;
                return false;
        }
    }
    return true;
}

bool CRecording::TakeLine(std::string_view line, uint64_t offset, bool bDecode, std::string* err) {
    ELineKind kind{};
    CallEvent call;
    std::string why;
    // Points into m_index, so it holds only until the push_back at the end.
    const FrameEntry* last = m_index.empty() ? nullptr : &m_index.back();
    // The record is a member used again for each line; without the reset, fields absent from this
    // line could keep the previous frame's values.
    m_frame = FrameRecord{};
    if (!ParseLine(line, &kind, &m_frame, &call, &why)) {
        *err = m_strFramesPath + ", line " + std::to_string(m_nLineNo);
        if (last != nullptr) {
            *err += ", after frame " + std::to_string(last->nFrame);
        }
        *err += ": " + why;
        return false;
    }
    // A call goes into its own list and returns before the frame checks, so its time is not
    // compared with the frames around it.
    if (kind == ELineKind::Call) {
        if (m_calls.size() >= kMaxFrames) {
            *err = m_strFramesPath + ", line " + std::to_string(m_nLineNo) + ": more than " +
                   std::to_string(kMaxFrames) + " session calls";
            return false;
        }
        CallEntry c;
        c.fTimeMs = call.fTimeMs;
        c.nOffset = offset;
        c.nLength = uint32_t(line.size());  // a line is at most kMaxLineBytes
        // ParseLine took only an entry's name.
        while (c.nEntry < kCameraEntryCount && call.name != kCameraEntryNames[c.nEntry]) {
            ++c.nEntry;
        }
        m_calls.push_back(c);
        return true;
    }
    const FrameRecord& fr = m_frame;
    // Numbers must rise, while times may repeat: after frame 7 at 100 ms, frame 8 at 100 ms is
    // taken and another frame 7 is refused. The index is therefore sorted by both.
    if (last != nullptr && (fr.nFrame <= last->nFrame || fr.fTimeMs < last->fTimeMs)) {
        *err = FrameWhere(m_strFramesPath, fr.nFrame) + " (line " + std::to_string(m_nLineNo) +
               "): its number or time goes back (frame " + std::to_string(last->nFrame) +
               " came before it)";
        return false;
    }
    if (m_index.size() >= kMaxFrames) {
        *err = FrameWhere(m_strFramesPath, fr.nFrame) + ": more than " +
               std::to_string(kMaxFrames) + " frames";
        return false;
    }
    // Images are decoded before the frame is indexed, so a frame whose images fail never enters
    // the index. Each frame decodes into the same m_images.
    if (bDecode && !LoadImages(fr, &m_images, err)) {
        return false;
    }
    FrameEntry e;
    e.nFrame = fr.nFrame;
    e.fTimeMs = fr.fTimeMs;
    e.nOffset = offset;
    e.nLength = uint32_t(line.size());  // a line is at most kMaxLineBytes
    // The entry's count is clamped rather than wrapped: 5000000000 is stored as 4294967295, while
    // m_nDropped adds the whole value.
    e.nDroppedBefore = fr.nDroppedBefore > int64_t(std::numeric_limits<uint32_t>::max())
                           ? std::numeric_limits<uint32_t>::max()
                           : uint32_t(fr.nDroppedBefore);
    m_index.push_back(e);
    m_nDropped += fr.nDroppedBefore;  // each at most 2^40: no overflow within kMaxFrames
    return true;
}

// Opens the file by path and leaves the line reader alone, so it works in the middle of the walk
// and after the reader is closed.
bool CRecording::ReadFrame(size_t i, FrameRecord* out, std::string* err) const {
    if (i >= m_index.size()) {
        *err = m_strFramesPath + ": no frame " + std::to_string(i);
        return false;
    }
    const FrameEntry& e = m_index[i];
    try {
        std::string line;
        if (!ReadFileRange(m_strFramesPath, e.nOffset, e.nLength, &line, err)) {
            *err = FrameWhere(m_strFramesPath, e.nFrame) + ": " + *err;
            return false;
        }
        ELineKind kind{};
        CallEvent call;
        std::string why;
        *out = FrameRecord{};
        // The file may have been rewritten since it was indexed. A line that parses is still
        // refused if it is a session call or carries another frame number.
        if (!ParseLine(line, &kind, out, &call, &why) || kind != ELineKind::Frame ||
            out->nFrame != e.nFrame) {
            *err = FrameWhere(m_strFramesPath, e.nFrame) + ": its line changed since it was read" +
                   (why.empty() ? std::string() : " (" + why + ")");
            return false;
        }
    } catch (...) {
        SayCaught(FrameWhere(m_strFramesPath, e.nFrame), err);
        return false;
    }
    return true;
}

bool CRecording::ReadCall(size_t i, CallEvent* out, std::string* err) const {
    if (i >= m_calls.size()) {
        *err = m_strFramesPath + ": no session call " + std::to_string(i);
        return false;
    }
    const CallEntry& c = m_calls[i];
    const std::string where = m_strFramesPath + ", session call " + std::to_string(i);
    try {
        std::string line;
        if (!ReadFileRange(m_strFramesPath, c.nOffset, c.nLength, &line, err)) {
            *err = where + ": " + *err;
            return false;
        }
        ELineKind kind{};
        FrameRecord frame;
        std::string why;
        // A call has no number of its own, so its time identifies it. Exact comparison works
        // because unchanged text parses to the same value.
        if (!ParseLine(line, &kind, &frame, out, &why) || kind != ELineKind::Call ||
            out->fTimeMs != c.fTimeMs) {
            *err = where + ": its line changed since it was read" +
                   (why.empty() ? std::string() : " (" + why + ")");
            return false;
        }
    } catch (...) {
        SayCaught(where, err);
        return false;
    }
    return true;
}

bool CRecording::LoadOne(const FrameRecord& fr, EImageKind kind, Image* out,
                         std::string* err) const {
    // Emptied first, so that a frame without this image does not show the one loaded before it.
    out->data.clear();
    out->width = 0;
    out->height = 0;
    const std::string& name = ImageFile(fr, kind);
    // No file name is a success with an empty image; callers tell the two apart by the size.
    if (name.empty()) {
        return true;
    }
    const DescribedImage d = Describe(fr, kind);
    if (!d.bImage) {
        *err = FrameWhere(m_strFramesPath, fr.nFrame) + ": an image whose header describes none";
        return false;
    }
    const std::string path = JoinPath(m_strFolder, name);
    std::string why;
    if (!ReadPngFile(path, PngLimits{kMaxImageWidth * 3, kMaxImageHeight * 3}, out, &why)) {
        *err = FrameWhere(path, fr.nFrame) + ": " + why;
        return false;
    }
    // Holds the file to what the frame's answer said: a 320 x 240 file for a 640 x 480 frame is
    // refused, as is 8-bit grey where 16-bit is due. The decoded pixels stay in out on refusal, so
    // the result must be checked.
    if (out->width != d.nWidth || out->height != d.nHeight || out->format != d.eFormat) {
        *err = FrameWhere(path, fr.nFrame) + ": the image is " + std::to_string(out->width) +
               " x " + std::to_string(out->height) + " " + PixelFormatName(out->format) +
               ", its frame says " + std::to_string(d.nWidth) + " x " + std::to_string(d.nHeight) +
               " " + PixelFormatName(d.eFormat);
        return false;
    }
    return true;
}

// Loads in table order and stops at the first failure. Kinds after that one are not touched and
// may still hold an earlier frame's pixels, so out is whole only when this returns true.
bool CRecording::LoadImages(const FrameRecord& fr, FrameImages* out, std::string* err) const {
    try {
        for (const ImageLayout& k : kImageLayouts) {
            if (!LoadOne(fr, k.eKind, &(out->*k.pDecoded), err)) {
                return false;
            }
        }
    } catch (...) {
        SayCaught(FrameWhere(m_strFramesPath, fr.nFrame), err);
        return false;
    }
    return true;
}

}  // namespace rec
