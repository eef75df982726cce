// Everything one frame-ready message does: tracking record, images, colouring, display,
// overlay and the frame rate.
#pragma once

#include "camera/Records.h"
#include "platform/Clock.h"
#include "platform/DialogItems.h"
#include "platform/DrawContext.h"

// Runs one frame against g_cam. Label texts go through items; drawing through dc.
void HandleFrameReady(ViewerState& state, CDrawContext& dc, CDialogItems& items,
                      const CClock& clock);
