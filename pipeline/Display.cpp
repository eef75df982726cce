#include "pipeline/Display.h"

void ShowFrameMirrored(CDrawContext& dc, const FrameBuffer& fb, const RECT& dst) {
    if (fb.header.biBitCount != 24) {
        return;
    }
    dc.StretchMirrored(
        ImageView24{fb.pixels, kFramePixelBytes, fb.header.biWidth, fb.header.biHeight}, dst);
}
