// The depth under the mouse: a pointer position in the dialog's client area, through the view's
// mirrored stretch, to a pixel of the small depth image and the text of the tip that shows it.
#pragma once

#include <cstdint>

#include "camera/Records.h"
#include "pipeline/SmallImageCopy.h"
#include "platform/WinTypes.h"

// The display buffer pixel (column, memory row) that view pixel ptClient shows when a frame of
// frame.width x frame.height pixels is stretched, mirrored, into rcView: the display's own
// mapping. False when the point lies outside the view or nothing of such a frame is shown.
bool ViewPointToFramePixel(const RECT& rcView, FrameSize frame, POINT ptClient, int64_t* pCol,
                           int64_t* pRow);

struct DepthTip {
    bool bShow = false;
    bool bDepth = false;  // a sample was found: x, y and depth hold it
    int x = 0;            // small-image column and row
    int y = 0;
    int depth = 0;  // mm; 0 is no measurement
    char text[48] = {};
};

// What the tip shows with the pointer at ptClient. shown: the size of the display buffer the
// view shows now, which must be the frame the copy belongs to. bCameraGone: the view shows the
// disconnected state, so the tip says that instead of a depth. Outside the view, before any
// frame and where the view shows no sample of the small image, there is no tip.
DepthTip DepthTipAt(const CSmallImageCopy& copy, FrameSize shown, const RECT& rcView,
                    POINT ptClient, bool bCameraGone);
