#include "recording/RecReader.h"

#include "recording/RecFile.h"

namespace rec {

namespace {

// frames.jsonl of a long session: an hour at 30 frames a second is about 300 MB of lines.
constexpr size_t kMaxFramesFileBytes = size_t{1} << 30;

// The whole file at path; a failure names it.
bool ReadNamedFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes,
                   std::string* err) {
    if (!ReadWholeFile(path, maxBytes, bytes, err)) {
        *err = path + ": " + *err;
        return false;
    }
    return true;
}

std::string FrameWhere(const std::string& file, const FrameRecord& fr) {
    return file + ", frame " + std::to_string(fr.nFrame);
}

}  // namespace

bool IsRecordingFolder(const std::string& folder) {
    // Either file makes it one: a recording that lost one of them is a broken recording, not
    // a folder of depth images.
    return FileExists(JoinPath(folder, kSessionFile)) || FileExists(JoinPath(folder, kFramesFile));
}

bool CRecording::Open(const std::string& folder, bool bDecodeImages, std::string* err) {
    m_strFolder = folder;
    m_frames.clear();
    m_calls.clear();
    m_bCutShort = false;
    if (!ReadSession(err) || !ReadLines(err)) {
        return false;
    }
    if (m_frames.empty()) {
        *err = JoinPath(folder, kFramesFile) + ": the recording holds no frame";
        return false;
    }
    if (bDecodeImages) {
        FrameImages images;
        for (size_t i = 0; i < m_frames.size(); ++i) {
            if (!LoadImages(i, &images, err)) {
                return false;
            }
        }
    }
    return true;
}

bool CRecording::ReadSession(std::string* err) {
    const std::string path = JoinPath(m_strFolder, kSessionFile);
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(path, kMaxSessionBytes, &bytes, err)) {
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

bool CRecording::ReadLines(std::string* err) {
    const std::string path = JoinPath(m_strFolder, kFramesFile);
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(path, kMaxFramesFileBytes, &bytes, err)) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t pos = 0;
    int64_t lineNo = 0;
    while (pos < text.size()) {
        ++lineNo;
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            // The recorder writes each line whole; a line without its end is where a killed
            // recorder stopped.
            m_bCutShort = true;
            break;
        }
        if (!TakeLine(text.substr(pos, end - pos), path, lineNo, err)) {
            return false;
        }
        pos = end + 1;
    }
    return true;
}

bool CRecording::TakeLine(std::string_view line, const std::string& path, int64_t lineNo,
                          std::string* err) {
    ELineKind kind{};
    FrameRecord fr;
    CallEvent call;
    std::string why;
    const FrameRecord* last = m_frames.empty() ? nullptr : &m_frames.back();
    if (!ParseLine(line, &kind, &fr, &call, &why)) {
        *err = path + ", line " + std::to_string(lineNo);
        if (last != nullptr) {
            *err += ", after frame " + std::to_string(last->nFrame);
        }
        *err += ": " + why;
        return false;
    }
    if (kind == ELineKind::Call) {
        m_calls.push_back(std::move(call));
        return true;
    }
    if (last != nullptr && (fr.nFrame <= last->nFrame || fr.fTimeMs < last->fTimeMs)) {
        *err = FrameWhere(path, fr) + " (line " + std::to_string(lineNo) +
               "): its number or time goes back (frame " + std::to_string(last->nFrame) +
               " came before it)";
        return false;
    }
    m_frames.push_back(std::move(fr));
    return true;
}

bool CRecording::LoadOne(const FrameRecord& fr, EImageKind kind, Image* out,
                         std::string* err) const {
    out->data.clear();
    out->width = 0;
    out->height = 0;
    const std::string& name = ImageFile(fr, kind);
    if (name.empty()) {
        return true;
    }
    const DescribedImage d = Describe(fr, kind);
    if (!d.bImage) {
        *err = FrameWhere(JoinPath(m_strFolder, kFramesFile), fr) +
               ": an image whose header describes none";
        return false;
    }
    const std::string path = JoinPath(m_strFolder, name);
    std::string why;
    if (!ReadPngFile(path, PngLimits{kMaxImageWidth * 3, kMaxImageHeight * 3}, out, &why)) {
        *err = FrameWhere(path, fr) + ": " + why;
        return false;
    }
    if (out->width != d.nWidth || out->height != d.nHeight || out->format != d.eFormat) {
        *err = FrameWhere(path, fr) + ": the image is " + std::to_string(out->width) + " x " +
               std::to_string(out->height) + " " + PixelFormatName(out->format) +
               ", its frame says " + std::to_string(d.nWidth) + " x " + std::to_string(d.nHeight) +
               " " + PixelFormatName(d.eFormat);
        return false;
    }
    return true;
}

bool CRecording::LoadImages(size_t i, FrameImages* out, std::string* err) const {
    if (i >= m_frames.size()) {
        *err = "no such frame";
        return false;
    }
    for (const ImageLayout& k : kImageLayouts) {
        if (!LoadOne(m_frames[i], k.eKind, &(out->*k.pDecoded), err)) {
            return false;
        }
    }
    return true;
}

}  // namespace rec
