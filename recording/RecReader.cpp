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
