#include "pipeline/FrameHandler.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "camera/CameraApi.h"
#include "pipeline/Colorize.h"
#include "pipeline/Display.h"
#include "pipeline/Overlay.h"
#include "res/Resource.h"

namespace {

constexpr int kFramesPerRate = 10;
constexpr int kImageMode = 8;

// Every tenth frame: frames per second over the time since the last update. The tick count
// wraps like a 32-bit counter, so the difference is taken modulo 2^32. A clock that stood still
// or went back gives no rate; the label keeps its text, the count and clock start over anyway.
void UpdateFrameRate(FrameState& state, CDialogItems& items, const CClock& clock) {
    if (state.m_nFrameCount < 0 || state.m_nFrameCount >= kFramesPerRate) {
        state.m_nFrameCount = 0;
    }
    ++state.m_nFrameCount;
    if (state.m_nFrameCount < kFramesPerRate) {
        return;
    }
    const uint32_t now = static_cast<uint32_t>(clock.GetTickCount());
    const int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(state.m_nLastClock));
    if (elapsed > 0) {
        items.SetDlgItemInt(IDC_FPS, 10000 / elapsed);
    }
    state.m_nLastClock = clock.GetTickCount();
    state.m_nFrameCount = 0;
}

}  // namespace

void HandleFrameReady(const CameraApi& cam, FrameState& state, CDrawContext& dc,
                      CDialogItems& items, const CClock& clock) {
    UpdateFrameRate(state, items, clock);

    PeakInfo peak;
    std::memset(&peak, 0, sizeof peak);
    const int count = cam.ZOLV_GetPeakPos != nullptr ? cam.ZOLV_GetPeakPos(&peak) : 0;

    // Buffers missing after a failed allocation are never handed to the library.
    FrameBuffer* src = state.m_frameBuf[kSourceBuffer].get();
    FrameBuffer* dst = state.m_frameBuf[kDisplayBuffer].get();
    if (src != nullptr && cam.ZOLV_GetImage != nullptr) {
        int ignored = 0;
        cam.ZOLV_GetImage(src, kImageMode, 0, 0, 0, &ignored, 0, 0);
    }
    if (cam.ZOLV_GetDeviceInfo != nullptr) {
        int info[2] = {0, 0};
        cam.ZOLV_GetDeviceInfo(0, info);
    }
    int sw = 0;
    int sh = 0;
    const uint16_t* small =
        cam.ZOLV_GetSmallImageW != nullptr ? cam.ZOLV_GetSmallImageW(&sw, &sh) : nullptr;

    const int rgb = items.IsDlgButtonChecked(IDC_DEPTH_RGB);

    if (src != nullptr && dst != nullptr) {
        const ColorizeResult result = ColorizeDepth(*src, *dst, peak, small, sw, sh, rgb, state);
        if (result.bSegmentDepthPicked) {
            const size_t len = strnlen(result.segmentText, sizeof result.segmentText);
            items.SetDlgItemText(IDC_SEGMENT_DEPTH, std::string_view(result.segmentText, len));
        }
        // The library's pointer is valid only now; the depth under the mouse is asked for
        // between frames.
        state.m_smallCopy.Take(small, sw, sh, ReadFrameSize(*dst));
    }
    if (dst != nullptr) {
        ShowFrameMirrored(dc, *dst, state.m_rcView);
    }

    if (count > 0) {
        DrawTrackingOverlay(cam, state, dc, items, peak);
    }
}
