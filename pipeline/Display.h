// Showing the display buffer in the view: a plain copy, stretched and mirrored.
#pragma once

#include "camera/Records.h"
#include "platform/DrawContext.h"

// Paints fb's pixels (W x H from its own header) into dst so that view pixel (vx, vy) shows
// memory row vy * H / dstHeight, column W - 1 - vx * W / dstWidth. Bad headers (sides not
// positive, more pixels than the buffer holds, not 24 bits per pixel) draw nothing: the view
// keeps what it showed before. The second form stretches with the given kernels, every entry
// set (tests and benchmarks of one path).
void ShowFrameMirrored(CDrawContext& dc, const FrameBuffer& fb, const RECT& dst);
void ShowFrameMirrored(CDrawContext& dc, const FrameBuffer& fb, const RECT& dst,
                       const StretchKernels& kernels);
