// Everything one frame-ready message does: the fetch from the library, the frame rate, the
// colouring, the display and the overlay. It returns the label texts; the caller sets them.
#pragma once

#include "camera/CameraApi.h"
#include "camera/CameraSession.h"
#include "pipeline/FrameFetch.h"
#include "pipeline/FrameState.h"
#include "pipeline/Overlay.h"
#include "platform/Clock.h"
#include "platform/DrawContext.h"

// What a frame has to say in the dialog's labels; a label whose flag is false keeps its text.
struct FrameLabels {
    bool bRate = false;  // the tenth frame: the rate label shows nRate
    int nRate = 0;
    bool bSegmentDepth = false;  // a click was looked up: the segment-depth label shows it
    char segmentDepth[16] = {};
    bool bPoints = false;  // objects were tracked: the peak and centre labels show points
    OverlayLabels points;
};

// Runs one frame against the library entries in cam, drawing through dc. table: the depth
// table the session loaded; controls: where "Show Depth in RGB" is read.
FrameLabels HandleFrameReady(const CameraApi& cam, FrameState& state, const DepthTable& table,
                             CDrawContext& dc, const CClock& clock, const CFrameControls& controls);

// Every tenth frame: sets labels.nRate to the frames per second over the time since the last
// update. The tick count wraps like a 32-bit counter, so the difference is taken modulo 2^32.
// A clock that stood still or went back gives no rate; the count and clock start over anyway.
void UpdateFrameRate(FrameRate& rate, const CClock& clock, FrameLabels& labels);
