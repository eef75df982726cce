// The one place the frame path asks the camera library: everything a frame needs, fetched in
// the library's order into one value before anything is drawn.
#pragma once

#include <cstdint>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "pipeline/FrameState.h"

// The control a frame reads while it is fetched: "Show Depth in RGB" has no handler and is
// read every frame, after the images and before the tracking.
class CFrameControls {
public:
    virtual int IsDepthInRgb() const = 0;

protected:
    ~CFrameControls() = default;
};

// What the overlay draws; fetched only when the tracking count is positive.
struct FetchedTracking {
    // The record after the near-object adjustment (which may have fetched it again).
    PeakInfo peak{};
    RECT objects[2]{};
    int nObjects = 0;  // boxes of objects to frame, 0 to 2 (none unless "Show Object Area")
};

struct FetchedFrame {
    int nCount = 0;  // what ZOLV_GetPeakPos returned; > 0: tracking data valid
    // The record as the first ZOLV_GetPeakPos filled it (all zeros without the entry): what
    // the colouring reads.
    PeakInfo peak{};
    // The small depth image: the library's memory, valid only during this frame.
    const uint16_t* pSmall = nullptr;
    int sw = 0;
    int sh = 0;
    int bDepthRgb = 0;
    FetchedTracking tracking;
};

// Fetches one frame: ZOLV_GetPeakPos, ZOLV_GetImage into src (skipped without src),
// ZOLV_GetDeviceInfo, ZOLV_GetSmallImageW, the "Show Depth in RGB" check box; then, with a
// positive count, ZOLV_IsNearObject with the near-object adjustment (ZOLV_GetPeakPos again
// when the first centre's y is not positive) and ZOLV_GetObject when view shows objects.
// Absent entries are skipped and give 0 or null.
void FetchFrame(const CameraApi& cam, FrameBuffer* src, const ViewOptions& view,
                const CFrameControls& controls, FetchedFrame& frame);

// The tracking part of FetchFrame, on tracking.peak as ZOLV_GetPeakPos first filled it: the
// near-object adjustment, then the object boxes when view shows them.
void FetchTracking(const CameraApi& cam, const ViewOptions& view, FetchedTracking& tracking);
