// Values shared by the simulated camera's scene, tracker and device.
#pragma once

#include <cstdint>

namespace simcam {

// The depth image the sensor delivers, whatever resolution the host asks for.
inline constexpr int kSmallWidth = 320;
inline constexpr int kSmallHeight = 240;
inline constexpr int kSmallPixels = kSmallWidth * kSmallHeight;

// Source image sizes handed out by ZOLV_GetImage.
inline constexpr int kVgaWidth = 640;
inline constexpr int kVgaHeight = 480;

// Sensor limits. Without near mode nothing closer than kNearLimitOffMm is measured.
inline constexpr int kSensorMaxMm = 6000;
inline constexpr int kNearLimitOffMm = 600;
inline constexpr int kNearLimitOnMm = 200;

// The tracker follows objects up to this depth; the host's far limit can only narrow it.
// The room's floor and back wall lie beyond it at every accepted zoom.
inline constexpr int kTrackLimitMm = 2500;

// ZOLV_IsNearObject reports an object whose nearest point is closer than this.
inline constexpr int kNearObjectMm = 700;

// Zoom: 50 is the widest field of view (about 58 degrees across); 100 halves it.
inline constexpr int kZoomDefault = 50;
inline constexpr int kZoomMin = 50;
inline constexpr int kZoomMax = 200;

inline constexpr int kDepthRangeMaxMm = 16000;

enum class ESceneKind { Hand, TwoHands, Empty };

// What the host has set; frames and tracking are a function of these, the seed, the scene and
// the frame index.
struct SimParams {
    int nZoom = kZoomDefault;
    bool bNearMode = false;
    int nRangeNearMm = 200;
    int nRangeFarMm = 2000;
};

// Nearest measurable depth for the given near-mode setting.
inline int SensorNearLimit(const SimParams& params) {
    return params.bNearMode ? kNearLimitOnMm : kNearLimitOffMm;
}

// Depths d with TrackNear <= d < TrackFar are considered by the tracker.
inline int TrackNear(const SimParams& params) {
    return params.nRangeNearMm;
}
inline int TrackFar(const SimParams& params) {
    return params.nRangeFarMm < kTrackLimitMm ? params.nRangeFarMm : kTrackLimitMm;
}

}  // namespace simcam
