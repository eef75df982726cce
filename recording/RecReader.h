// Reading a recording folder back: session.json, every line of frames.jsonl and, when asked,
// every image decoded. Anything wrong is one line naming the file and the frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recording/RecFormat.h"
#include "recording/RecPng.h"

namespace rec {

class CRecording {
public:
    // Reads the folder. With bDecodeImages every PNG is decoded and checked against what its
    // line says (size, pixel layout). A last line cut short (a recorder killed mid-write) ends
    // the recording there and is no error: bCutShort tells.
    bool Open(const std::string& folder, bool bDecodeImages, std::string* err);

    const std::string& Folder() const { return m_strFolder; }
    const SessionRecord& Session() const { return m_session; }
    const std::vector<FrameRecord>& Frames() const { return m_frames; }
    const std::vector<CallEvent>& Calls() const { return m_calls; }
    bool CutShort() const { return m_bCutShort; }

    // Decodes the images of frame i; false with a line naming file and frame.
    bool LoadImages(size_t i, FrameImages* out, std::string* err) const;

private:
    bool ReadSession(std::string* err);
    // Every whole line of frames.jsonl.
    bool ReadLines(std::string* err);
    // One line, numbered lineNo of the file at path: a call or the next frame.
    bool TakeLine(std::string_view line, const std::string& path, int64_t lineNo, std::string* err);
    bool LoadOne(const FrameRecord& fr, EImageKind kind, Image* out, std::string* err) const;

    std::string m_strFolder;
    SessionRecord m_session;
    std::vector<FrameRecord> m_frames;
    std::vector<CallEvent> m_calls;
    bool m_bCutShort = false;
};

// Whether the folder holds a recording (session.json or frames.jsonl) rather than plain
// depth images.
bool IsRecordingFolder(const std::string& folder);

}  // namespace rec
