/*
 * Frame buffers come zeroed from ZeroAlloc, get their starting header here and go back through
 * ZeroFree, which the owning pointer's deleter calls.
 */
#include "camera/Records.h"

#include "platform/ZeroAlloc.h"

void FrameBufferFree::operator()(FrameBuffer* p) const noexcept {
    ZeroFree(p);
}

void WriteInitialHeader(FrameBuffer& fb) {
    BITMAPINFOHEADER& h = fb.header;
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = 640;
    h.biHeight = 480;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = 0;
    // That is 921,600 bytes, a third of the 2,764,800 the pixel area holds.
    h.biSizeImage = 640 * 480 * 3;
}

FrameBufferPtr AllocFrameBuffer() {
    auto* fb = static_cast<FrameBuffer*>(ZeroAlloc(sizeof(FrameBuffer)));
    if (fb == nullptr) {
        return nullptr;
    }
    WriteInitialHeader(*fb);
    return FrameBufferPtr(fb);
}

FrameSize ReadFrameSize(const FrameBuffer& fb) {
    return FrameSize{fb.header.biWidth, fb.header.biHeight};
}
