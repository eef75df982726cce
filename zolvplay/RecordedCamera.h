// The camera library's per-frame entries answered in process from a recorded frame, so the
// viewer's own fetch (pipeline/FrameFetch) runs unchanged on a recording: each entry answers
// what the recorded library answered for that frame. The second ZOLV_GetPeakPos of a frame is
// told from the next frame's first by the viewer's rule (camera/PeakRefetch.h), as the
// stand-in's playback tells it.
#pragma once

#include "camera/CameraApi.h"
#include "recording/RecRecords.h"

// The entries: ZOLV_GetPeakPos, ZOLV_GetImage, ZOLV_GetDeviceInfo, ZOLV_GetSmallImageW,
// ZOLV_IsNearObject and ZOLV_GetObject; every other entry is absent. With no frame in place
// they answer as a library with no frame does (0, null, a zeroed record).
const CameraApi& RecordedEntries();

// Puts a recorded frame in place for the entries while it lives; one at a time, on the thread
// that runs the frame path. images may be null for a pass that fetches only the tracking; the
// image entries then answer with no image. Both must outlive this object.
class CAnsweredFrame {
public:
    CAnsweredFrame(const rec::FrameRecord& record, rec::FrameImages* images);
    ~CAnsweredFrame();
    CAnsweredFrame(const CAnsweredFrame&) = delete;
    CAnsweredFrame& operator=(const CAnsweredFrame&) = delete;
};
