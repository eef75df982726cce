#include "recording/RecReader.h"

#include "recording/RecFile.h"

namespace rec {

namespace {

// frames.jsonl of a long session: an hour at 30 frames a second is about 300 MB of lines.
constexpr size_t kMaxFramesFileBytes = size_t{1} << 30;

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

    const std::string sessionPath = JoinPath(folder, kSessionFile);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(sessionPath, kMaxSessionBytes, &bytes, err)) {
        *err = sessionPath + ": " + *err;
        return false;
    }
    std::string why;
    if (!ParseSession(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      &m_session, &why)) {
        *err = sessionPath + ": " + why;
        return false;
    }

    const std::string framesPath = JoinPath(folder, kFramesFile);
    if (!ReadWholeFile(framesPath, kMaxFramesFileBytes, &bytes, err)) {
        *err = framesPath + ": " + *err;
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t pos = 0;
    int64_t lineNo = 0;
    bool bHaveFrame = false;
    int64_t lastFrame = -1;
    double lastTime = 0.0;
    while (pos < text.size()) {
        ++lineNo;
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            // The recorder writes each line whole; a line without its end is where a killed
            // recorder stopped.
            m_bCutShort = true;
            break;
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ELineKind kind{};
        FrameRecord fr;
        CallEvent call;
        if (!ParseLine(line, &kind, &fr, &call, &why)) {
            const std::string after =
                bHaveFrame ? ", after frame " + std::to_string(lastFrame) : std::string();
            *err = framesPath + ", line " + std::to_string(lineNo);
            *err += after;
            *err += ": ";
            *err += why;
            return false;
        }
        if (kind == ELineKind::Call) {
            m_calls.push_back(std::move(call));
            continue;
        }
        if (bHaveFrame && (fr.nFrame <= lastFrame || fr.fTimeMs < lastTime)) {
            *err = FrameWhere(framesPath, fr) + " (line " + std::to_string(lineNo) +
                   "): its number or time goes back (frame " + std::to_string(lastFrame) +
                   " came before it)";
            return false;
        }
        bHaveFrame = true;
        lastFrame = fr.nFrame;
        lastTime = fr.fTimeMs;
        m_frames.push_back(std::move(fr));
    }
    if (m_frames.empty()) {
        *err = framesPath + ": the recording holds no frame";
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

bool CRecording::LoadOne(const FrameRecord& fr, const std::string& name, int width, int height,
                         EPixelFormat format, Image* out, std::string* err) const {
    out->data.clear();
    out->width = 0;
    out->height = 0;
    if (name.empty()) {
        return true;
    }
    const std::string path = JoinPath(m_strFolder, name);
    std::string why;
    if (!ReadPngFile(path, PngLimits{kMaxImageWidth * 3, kMaxImageHeight * 3}, out, &why)) {
        *err = FrameWhere(path, fr) + ": " + why;
        return false;
    }
    if (out->width != width || out->height != height || out->format != format) {
        *err = FrameWhere(path, fr) + ": the image is " + std::to_string(out->width) + " x " +
               std::to_string(out->height) + " " + PixelFormatName(out->format) +
               ", its frame says " + std::to_string(width) + " x " + std::to_string(height) + " " +
               PixelFormatName(format);
        return false;
    }
    return true;
}

bool CRecording::LoadImages(size_t i, FrameImages* out, std::string* err) const {
    if (i >= m_frames.size()) {
        *err = "no such frame";
        return false;
    }
    const FrameRecord& fr = m_frames[i];
    const struct {
        const BufferAnswer* pAnswer;
        Image* pImage;
    } buffers[] = {{&fr.image, &out->image}, {&fr.grey, &out->grey}, {&fr.colour, &out->colour}};
    for (const auto& b : buffers) {
        int w = 0;
        int h = 0;
        EPixelFormat format{};
        if (!b.pAnswer->png.empty() && !HeaderPixels(b.pAnswer->header, &w, &h, &format)) {
            *err = FrameWhere(JoinPath(m_strFolder, kFramesFile), fr) +
                   ": an image whose header describes none";
            return false;
        }
        if (!LoadOne(fr, b.pAnswer->png, w, h, format, b.pImage, err)) {
            return false;
        }
    }
    return LoadOne(fr, fr.small.bNull ? std::string() : fr.small.png, fr.small.nWidth,
                   fr.small.nHeight, EPixelFormat::Gray16, &out->small, err) &&
           LoadOne(fr, fr.small8.bNull ? std::string() : fr.small8.png, fr.small8.nWidth,
                   fr.small8.nHeight, EPixelFormat::Gray8, &out->small8, err);
}

}  // namespace rec
