// Reading a recording folder back: session.json, then frames.jsonl line by line, each line
// checked as it comes. Of each frame (and each session call) a reader keeps only a small entry
// (its number, time and dropped count, and where its line lies), so memory grows by a few dozen
// bytes per line; the full record is read again from its line when it is wanted. Anything wrong is
// one line naming the file and the frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recording/RecFile.h"
#include "recording/RecFormat.h"
#include "recording/RecPng.h"

namespace rec {

// What a reader keeps of one frame: enough to order it, time it and find its line again.
struct FrameEntry {
    int64_t nFrame = 0;
    double fTimeMs = 0.0;
    uint64_t nOffset = 0;  // of the frame's line in frames.jsonl
    uint32_t nLength = 0;  // of the line, without its '\n'
    // Frames dropped since the previous recorded one, at most UINT32_MAX here (the recording's
    // exact total is DroppedTotal).
    uint32_t nDroppedBefore = 0;
};

// What a reader keeps of one session call's line: which entry, when, and where its line lies.
struct CallEntry {
    double fTimeMs = 0.0;
    uint64_t nOffset = 0;  // of the call's line in frames.jsonl
    uint32_t nLength = 0;  // of the line, without its '\n'
    uint32_t nEntry = 0;   // into kCameraEntryNames
};

class CRecording {
public:
    // Reads the folder: session.json and every line of frames.jsonl. With bDecodeImages each
    // frame's PNGs are decoded as its line is read, and checked against what the line says
    // (size, pixel layout). A last line cut short (a recorder killed mid-write) ends the
    // recording there and is no error: CutShort tells.
    bool Open(const std::string& folder, bool bDecodeImages, std::string* err);
    // Reads session.json and frames.jsonl only as far as its first `frames` frames: a player
    // starts at once and reads the rest with ReadMore as it plays.
    bool OpenFirst(const std::string& folder, size_t frames, std::string* err);
    // Reads on until the index holds `frames` frames or the file ends (AllRead).
    bool ReadMore(size_t frames, std::string* err);
    bool AllRead() const { return m_bAllRead; }

    const std::string& Folder() const { return m_strFolder; }
    const SessionRecord& Session() const { return m_session; }
    const std::vector<FrameEntry>& Index() const { return m_index; }
    // The session calls between the frames, in the order they happened.
    const std::vector<CallEntry>& CallIndex() const { return m_calls; }
    size_t FrameCount() const { return m_index.size(); }
    int64_t DroppedTotal() const { return m_nDropped; }
    bool CutShort() const { return m_bCutShort; }

    // The full record of frame i (of the index), read again from its line; false with a line
    // naming the frame when the file no longer holds it.
    bool ReadFrame(size_t i, FrameRecord* out, std::string* err) const;
    // Session call i (of CallIndex) as it happened, read again from its line.
    bool ReadCall(size_t i, CallEvent* out, std::string* err) const;
    // Decodes the images a frame's record names; false with a line naming file and frame.
    bool LoadImages(const FrameRecord& fr, FrameImages* out, std::string* err) const;

private:
    // Open and OpenFirst: the folder's session and up to frames frame lines.
    bool OpenLines(const std::string& folder, size_t frames, bool bDecodeImages, std::string* err);
    bool Start(const std::string& folder, std::string* err);
    bool ReadSession(std::string* err);
    // Lines until the index holds `frames` frames or the file ends; each frame's images are
    // decoded when bDecode. The first failure is kept and said again by every later call.
    bool ReadLines(size_t frames, bool bDecode, std::string* err);
    bool ReadOn(size_t frames, bool bDecode, std::string* err);
    // One whole line at offset: a call or the next frame.
    bool TakeLine(std::string_view line, uint64_t offset, bool bDecode, std::string* err);
    bool LoadOne(const FrameRecord& fr, EImageKind kind, Image* out, std::string* err) const;

    std::string m_strFolder;
    std::string m_strFramesPath;
    SessionRecord m_session;
    std::vector<FrameEntry> m_index;
    std::vector<CallEntry> m_calls;
    int64_t m_nDropped = 0;
    bool m_bCutShort = false;
    bool m_bAllRead = false;
    bool m_bBroken = false;   // reading stopped before the end, for good
    std::string m_strBroken;  // why
    CLineReader m_lines;
    int64_t m_nLineNo = 0;
    std::string m_strLine;  // the line being read, kept for its buffer
    FrameRecord m_frame;    // the frame being read
    FrameImages m_images;   // its images when they are checked, kept for their buffers
};

// Whether the folder holds a recording (session.json or frames.jsonl, even one that cannot be
// read) rather than plain depth images.
bool IsRecordingFolder(const std::string& folder);

}  // namespace rec
