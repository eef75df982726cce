// Tracking overlay: object boxes, markers, arrows, coordinate labels and the peak trail drawn
// over the freshly painted view.
#pragma once

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "platform/DialogItems.h"
#include "platform/DrawContext.h"

// Small-image box (width 320) to view-relative pixels, mirrored left to right and doubled:
// (2 * (319 - right), 2 * top, 2 * (319 - left), 2 * bottom). Computed in 64 bits; results
// beyond int saturate.
RECT MapToView(const RECT& box);

// Small-image point to view-relative pixels: trunc((320 - x - 1) * 2), trunc(y * 2) in single
// precision. NaN gives 0, values beyond int saturate to INT_MIN / INT_MAX.
POINT MapToView(float x, float y);

// Appends pt at the trail head; once the ring is full the oldest position is dropped.
void PushTrace(FrameState& state, POINT pt);

// Draws one frame's tracking results over the view (m_rcView) and updates the two coordinate
// labels, the trail and, when none is set yet, the selected point. peak may be refilled by the
// library on a near-object frame.
void DrawTrackingOverlay(const CameraApi& cam, FrameState& state, CDrawContext& dc,
                         CDialogItems& items, PeakInfo& peak);
