/*
 * Runs one frame in a fixed order: rate count, library fetch, colouring from the source to the
 * display buffer, stretch into the view, overlay. The overlay comes last because the stretch would
 * paint over it. What FrameState holds carries over to the next frame, while the label texts are
 * gathered in FrameLabels and handed back.
 */
#include "pipeline/FrameHandler.h"

#include <cstdint>
#include <cstring>

#include "pipeline/Colorize.h"
#include "pipeline/Display.h"

namespace {

constexpr int kFramesPerRate = 10;

}  // namespace

void UpdateFrameRate(FrameRate& rate, const CClock& clock, FrameLabels& labels) {
    if (rate.m_nFrameCount < 0 || rate.m_nFrameCount >= kFramesPerRate) {
        rate.m_nFrameCount = 0;
    }
    ++rate.m_nFrameCount;
    if (rate.m_nFrameCount < kFramesPerRate) {
        return;
    }
    const uint32_t now = static_cast<uint32_t>(clock.GetTickCount());
    const int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(rate.m_nLastClock));
    if (elapsed > 0) {
        labels.bRate = true;
        // Ten frames in elapsed ms, as whole frames per second: 333 ms gives 30, and anything
        // above 10000 ms gives 0.
        labels.nRate = 10000 / elapsed;
    }
    rate.m_nLastClock = clock.GetTickCount();
    rate.m_nFrameCount = 0;
}

FrameLabels HandleFrameReady(const CameraApi& cam, FrameState& state, const DepthTable& table,
                             CDrawContext& dc, const CClock& clock,
                             const CFrameControls& controls) {
    FrameLabels labels;
    UpdateFrameRate(state.rate, clock, labels);

    // Buffers missing after a failed allocation are skipped.
    FrameBuffer* src = state.m_frameBuf[kSourceBuffer].get();
    FrameBuffer* dst = state.m_frameBuf[kDisplayBuffer].get();
    FetchedFrame frame;
    FetchFrame(cam, src, state.view, controls, frame);

    if (src != nullptr && dst != nullptr) {
        const ColorizeResult result =
            ColorizeDepth(*src, *dst, frame.peak, frame.pSmall, frame.sw, frame.sh, frame.bDepthRgb,
                          state.view, table, state.pick);
        if (result.bSegmentDepthPicked) {
            labels.bSegmentDepth = true;
            std::memcpy(labels.segmentDepth, result.segmentText, sizeof labels.segmentDepth);
        }
        // The library's pointer is valid only now; the depth under the mouse is asked for
        // between frames.
        state.m_smallCopy.Take(frame.pSmall, frame.sw, frame.sh, ReadFrameSize(*dst));
    }
    // Without a source buffer the display buffer is still shown, with the pixels it already held.
    if (dst != nullptr) {
        ShowFrameMirrored(dc, *dst, state.view.m_rcView);
    }

    // FetchFrame fills the tracking part only for a positive count; otherwise it is still all
    // zeros.
    if (frame.nCount > 0) {
        labels.bPoints = true;
        labels.points =
            DrawTrackingOverlay(dc, frame.tracking, state.view, state.pick, state.trail);
    }
    return labels;
}
