// The frames the player shows, from a recording folder: how many, each frame's record and
// images, its time, and what the viewer's session had set when it was fetched (the depth
// table, the depth range). The player reads a recording through this class alone, so a change
// of the reader touches this file and no other.
#pragma once

#include <cstddef>
#include <string>

#include "camera/CameraSession.h"
#include "recording/RecReader.h"
#include "recording/RecRecords.h"

class CFrameSource {
public:
    // Opens folder; false with one line naming the folder or file for a folder that does not
    // exist, holds no recording, or whose recording cannot be read.
    bool Open(const std::string& folder, std::string* err);

    const std::string& Folder() const { return m_rec.Folder(); }
    size_t Count() const { return m_rec.FrameCount(); }
    // Frame i's record (i < Count()), read from its line; valid until the next call. A line
    // that can no longer be read gives a record that answers nothing (LoadImages says why).
    const rec::FrameRecord& Record(size_t i) const;
    // Frame i's time since the first frame, ms.
    double TimeMs(size_t i) const;

    // Decodes frame i's images and checks that each answer that hands over pixels has them:
    // false with one line naming the file and the frame otherwise.
    bool LoadImages(size_t i, rec::FrameImages* out, std::string* err) const;

    // The depth table the viewer's session loaded: the recorded answer of its last
    // ZOLV_LoadZDTable; all zeros when none was recorded.
    DepthTable Table() const;
    // The far limit the viewer's session last set before frame i was fetched, mm; the viewer's
    // start value when none was recorded.
    int DepthRangeAt(size_t i) const;

private:
    // Reads frame i's record into m_record unless it holds it already.
    bool ReadRecord(size_t i, std::string* err) const;

    rec::CRecording m_rec;
    // The reader keeps an index; the one record last read is kept here.
    mutable rec::FrameRecord m_record;
    mutable size_t m_nRecord = static_cast<size_t>(-1);
};
