// Tracking overlay: object boxes, markers, arrows, coordinate labels and the peak trail drawn
// over the freshly painted view.
#pragma once

#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "platform/DrawContext.h"

struct FetchedTracking;

// Small-image box (width 320) to view-relative pixels, mirrored left to right and doubled:
// (2 * (319 - right), 2 * top, 2 * (319 - left), 2 * bottom). Computed in 64 bits; results
// beyond int saturate.
RECT MapToView(const RECT& box);

// Small-image point to view-relative pixels: trunc((320 - x - 1) * 2), trunc(y * 2) in single
// precision. NaN gives 0, values beyond int saturate to INT_MIN / INT_MAX.
POINT MapToView(float x, float y);

// Appends pt at the trail head; once the ring is full the oldest position is dropped.
void PushTrace(TraceRing& trail, POINT pt);

// The texts of the "Peak Point:" and "Center Point:" labels, from object 0 of the record.
struct OverlayLabels {
    char peakPoint[128] = {};
    char centerPoint[128] = {};
};
OverlayLabels PointLabels(const PeakInfo& peak);

// Draws one frame's tracking results (as fetched) over the view (view.m_rcView): object boxes
// when view says so, the record's boxes, markers and arrows, the trail when view says so.
// Pushes each present object's peak onto trail and sets the selected point of pick when none
// is set yet. Returns the two coordinate labels' texts.
OverlayLabels DrawTrackingOverlay(CDrawContext& dc, const FetchedTracking& tracking,
                                  const ViewOptions& view, PickState& pick, TraceRing& trail);
