/*
 * Draws a 24-bit frame buffer mirrored into the view, using the active stretch kernels unless
 * given others.
 */
#include "pipeline/Display.h"

#include "platform/simd/StretchDispatch.h"

void ShowFrameMirrored(CDrawContext& dc, const FrameBuffer& fb, const RECT& dst) {
    ShowFrameMirrored(dc, fb, dst, ActiveStretchKernels());
}

void ShowFrameMirrored(CDrawContext& dc, const FrameBuffer& fb, const RECT& dst,
                       const StretchKernels& kernels) {
    // ImageView24 is given no bit depth, so other formats must stop here.
    if (fb.header.biBitCount != 24) {
        return;
    }
    dc.StretchMirrored(
        ImageView24{fb.pixels, kFramePixelBytes, fb.header.biWidth, fb.header.biHeight}, dst,
        kernels);
}
