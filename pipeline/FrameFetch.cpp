#include "pipeline/FrameFetch.h"

#include <cstring>

#include "camera/PeakRefetch.h"

namespace {

constexpr int kImageMode = 8;

}  // namespace

void FetchTracking(const CameraApi& cam, const ViewOptions& view, FetchedTracking& tracking) {
    PeakInfo& peak = tracking.peak;
    const int bNear = cam.ZOLV_IsNearObject != nullptr ? cam.ZOLV_IsNearObject() : 0;
    // The adjustment is for a near object 0 that was valid as first fetched.
    const bool bAdjust = bNear != 0 && peak.valid[0] != 0;
    if (RefetchesPeak(bNear, peak) && cam.ZOLV_GetPeakPos != nullptr) {
        cam.ZOLV_GetPeakPos(&peak);
    }
    if (bAdjust && peak.peak[0].x == 0.0f) {
        peak.peak[0].x = 1.0f;
    }
    tracking.nObjects = 0;
    if (view.m_bShowObject != 0) {
        std::memset(tracking.objects, 0, sizeof tracking.objects);
        const int n = cam.ZOLV_GetObject != nullptr ? cam.ZOLV_GetObject(tracking.objects, 2) : 0;
        // The library reports how many it wrote; there is room for two, whatever it claims.
        tracking.nObjects = n < 0 ? 0 : (n > 2 ? 2 : n);
    }
}

void FetchFrame(const CameraApi& cam, FrameBuffer* src, const ViewOptions& view,
                const CFrameControls& controls, FetchedFrame& frame) {
    std::memset(&frame.peak, 0, sizeof frame.peak);
    frame.nCount = cam.ZOLV_GetPeakPos != nullptr ? cam.ZOLV_GetPeakPos(&frame.peak) : 0;

    // A buffer missing after a failed allocation is never handed to the library.
    if (src != nullptr && cam.ZOLV_GetImage != nullptr) {
        int ignored = 0;
        cam.ZOLV_GetImage(src, kImageMode, 0, 0, 0, &ignored, 0, 0);
    }
    if (cam.ZOLV_GetDeviceInfo != nullptr) {
        int info[2] = {0, 0};
        cam.ZOLV_GetDeviceInfo(0, info);
    }
    frame.sw = 0;
    frame.sh = 0;
    frame.pSmall = cam.ZOLV_GetSmallImageW != nullptr
                       ? cam.ZOLV_GetSmallImageW(&frame.sw, &frame.sh)
                       : nullptr;

    frame.bDepthRgb = controls.IsDepthInRgb();

    if (frame.nCount > 0) {
        frame.tracking.peak = frame.peak;
        FetchTracking(cam, view, frame.tracking);
    }
}
