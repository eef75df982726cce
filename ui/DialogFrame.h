// One frame-ready message as the dialog runs it: the frame handler against the dialog's
// controls, then its label texts set in the dialog's labels.
#pragma once

#include "camera/CameraApi.h"
#include "camera/CameraSession.h"
#include "pipeline/FrameHandler.h"
#include "pipeline/FrameState.h"
#include "platform/Clock.h"
#include "platform/DialogItems.h"
#include "platform/DrawContext.h"

// Sets what labels say: the rate, the segmentation depth, the peak and centre points.
void ShowFrameLabels(CDialogItems& items, const FrameLabels& labels);

// HandleFrameReady with "Show Depth in RGB" read from items, then ShowFrameLabels.
void RunFrame(const CameraApi& cam, FrameState& state, const DepthTable& table, CDrawContext& dc,
              CDialogItems& items, const CClock& clock);
