// Everything one frame-ready message does: tracking record, images, colouring, display,
// overlay and the frame rate.
#pragma once

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "platform/Clock.h"
#include "platform/DialogItems.h"
#include "platform/DrawContext.h"

// Runs one frame against the library entries in cam. Label texts go through items; drawing
// through dc.
void HandleFrameReady(const CameraApi& cam, FrameState& state, CDrawContext& dc,
                      CDialogItems& items, const CClock& clock);
