/*
 * Runs single viewer frames against a fake camera library whose answers the test chooses. The
 * constructor allocates the frame buffers and hooks the fake's image call. The setters store what
 * that hook and the small-image fields will supply, and Frame then passes state, table, drawing
 * context and clock to the viewer's frame code. Until SetSourceImage has been called, the hook
 * leaves the source buffer untouched.
 */
#include "tests/support/HostileFrameRig.h"

#include <algorithm>
#include <cstring>

#include "ui/DialogFrame.h"

size_t BackedSmallSamples(int sw, int sh) {
    if (sw <= 0 || sh <= 0) {
        return 0;
    }
    // Widened before multiplying, because 65536 x 65536 is 4294967296 and would not fit in an int.
    const uint64_t claimed = uint64_t(sw) * uint64_t(sh);
    return size_t(std::min<uint64_t>(claimed, kDisplayAreaPixels));
}

CHostileFrameRig::CHostileFrameRig() : image(kClientWidth, kClientHeight, kBackground), dc(image) {
    for (FrameBufferPtr& fb : state.m_frameBuf) {
        fb = AllocFrameBuffer();
    }
    state.view.m_rcView = RECT{kViewLeft, kViewTop, kViewLeft + 640, kViewTop + 480};
    // As the dialog has it: every frame also copies its small image for the depth tip.
    state.m_smallCopy.Allocate();
    fake.onGetImage = [this](void* buffer) {
        if (!m_bWriteSource || buffer == nullptr) {
            return;
        }
        auto* fb = static_cast<FrameBuffer*>(buffer);
        fb->header = m_srcHeader;
        // Cut at the pixel area, so a longer vector cannot write past the frame buffer.
        const size_t n = std::min(m_srcPixels.size(), kFramePixelBytes);
        if (n > 0) {
            std::memcpy(fb->pixels, m_srcPixels.data(), n);
        }
    };
}

void CHostileFrameRig::SetSourceImage(const BITMAPINFOHEADER& header, std::vector<uint8_t> pixels) {
    m_srcHeader = header;
    m_srcPixels = std::move(pixels);
    m_bWriteSource = true;
}

void CHostileFrameRig::SetSmallImage(int sw, int sh, std::vector<uint16_t> samples) {
    fake.smallWidth = sw;
    fake.smallHeight = sh;
    // An allocation of exactly the samples given: reading one past them is caught by
    // AddressSanitizer.
    fake.small = std::vector<uint16_t>(samples.begin(), samples.end());
}

void CHostileFrameRig::Frame() {
    RunFrame(g_cam, state, table, dc, items, clock);
}

std::vector<uint8_t> CHostileFrameRig::DisplayPixels() const {
    const FrameBuffer& d = *state.m_frameBuf[kDisplayBuffer];
    return std::vector<uint8_t>(d.pixels, d.pixels + kFramePixelBytes);
}
