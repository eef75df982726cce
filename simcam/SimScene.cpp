#include "simcam/SimScene.h"

#include <algorithm>
#include <cmath>

#include "simcam/SensorNoise.h"
#include "simcam/SimRandom.h"

namespace simcam {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBaseFocal = 285.0f;  // pixels at zoom 50
constexpr float kCx = kSmallWidth / 2.0f;
constexpr float kCy = kSmallHeight / 2.0f;

// Room: the camera looks level at a wall 3.5 m away, 1.15 m above the floor. The open
// doorway is deeper than the sensor reaches, so it reads as no measurement.
constexpr float kWallMm = 3500.0f;
constexpr float kCameraHeightMm = 1150.0f;
constexpr float kDoorLeftMm = 500.0f;
constexpr float kDoorRightMm = 1300.0f;
constexpr float kDoorTopMm = -900.0f;
constexpr float kBeyondMm = 9000.0f;

struct Vec3 {
    float x, y, z;
};

// Hand-local coordinates: s across the palm (towards the thumb), u up the fingers, n out of
// the palm towards the camera.
struct LocalSphere {
    float s, u, n, r;
};

struct HandMotion {
    Vec3 pos;       // palm centre, camera space
    float fPitch;   // fingers tip towards the camera
    float fYaw;     // turn about the vertical
    float fRoll;    // turn in the image plane
    float fMirror;  // +1 thumb to the right, -1 to the left
};

float Wave(uint32_t frame, float period, float phase) {
    // The frame index is reduced first so the phase keeps full float precision on long runs.
    const float t = static_cast<float>(frame % static_cast<uint32_t>(period));
    return std::sin(2.0f * kPi * t / period + phase);
}

HandMotion MotionOf(ESceneKind kind, int h, uint32_t frame) {
    HandMotion m{};
    const bool bTwo = kind == ESceneKind::TwoHands;
    const float fh = static_cast<float>(h);
    // Positions are set in image terms (pixels at zoom 50) so a hand stays in view at any
    // depth; the two hands of a pair keep to their own halves.
    m.pos.z = 1200.0f + 600.0f * Wave(frame, h == 0 ? 301.0f : 331.0f, 2.4f * fh);
    const float uBase = bTwo ? (h == 0 ? 92.0f : 228.0f) : 160.0f;
    const float uAmp = bTwo ? 20.0f : 60.0f;
    const float u = uBase + uAmp * Wave(frame, h == 0 ? 237.0f : 263.0f, 1.3f * fh);
    const float v = 125.0f + 35.0f * Wave(frame, h == 0 ? 163.0f : 181.0f, 0.7f + 2.1f * fh);
    m.pos.x = (u - kCx) * m.pos.z / kBaseFocal;
    m.pos.y = (v - kCy) * m.pos.z / kBaseFocal;
    m.fPitch = 0.17f + 0.09f * Wave(frame, 199.0f, fh);
    m.fYaw = 0.17f * Wave(frame, 173.0f, 0.5f * fh);
    m.fRoll = 0.26f * Wave(frame, 211.0f, fh);
    // The left hand of a pair has its thumb towards the image's left edge, away from the other.
    m.fMirror = (bTwo && h == 0) ? -1.0f : 1.0f;
    return m;
}

// The hand's shape: palm, wrist, four fingers (the index bent towards the camera so it always
// holds the nearest point), thumb, forearm.
std::array<LocalSphere, CSimScene::kSpheresPerHand> HandShape() {
    std::array<LocalSphere, CSimScene::kSpheresPerHand> shape{};
    int i = 0;
    for (float u : {-25.0f, 0.0f, 25.0f}) {
        for (float s : {-25.0f, 0.0f, 25.0f}) {
            shape[i++] = {s, u, -5.0f, 18.0f};
        }
    }
    shape[i++] = {0.0f, -50.0f, -8.0f, 22.0f};
    const float cosBend = std::cos(50.0f * kPi / 180.0f);
    const float sinBend = std::sin(50.0f * kPi / 180.0f);
    for (int k = 0; k < 4; ++k) {  // index
        shape[i++] = {36.0f, 40.0f + 14.0f * k * cosBend, 14.0f * k * sinBend, 9.0f};
    }
    for (float s : {12.0f, -12.0f}) {  // middle, ring
        for (int k = 0; k < 4; ++k) {
            shape[i++] = {s, 40.0f + 14.0f * k, 0.0f, 9.0f};
        }
    }
    for (int k = 0; k < 3; ++k) {  // little
        shape[i++] = {-36.0f, 40.0f + 13.0f * k, 0.0f, 8.0f};
    }
    for (int k = 0; k < 3; ++k) {  // thumb, pointing out and slightly away from the camera
        shape[i++] = {45.0f + 12.0f * k, -10.0f + 6.5f * k, -3.5f * k, 10.0f};
    }
    for (int k = 0; k < 8; ++k) {  // forearm, down and away
        shape[i++] = {0.0f, -60.0f - 26.0f * k, -10.0f - 15.0f * k, 28.0f};
    }
    return shape;
}

Vec3 Place(const LocalSphere& ls, const HandMotion& m) {
    // Hand-local to camera axes: s is +x, u is up (-y), n is towards the camera (-z).
    Vec3 p{ls.s * m.fMirror, -ls.u, -ls.n};
    // Pitch about x: positive tips the fingers (negative y) towards the camera (negative z).
    const float cp = std::cos(m.fPitch), sp = std::sin(m.fPitch);
    p = {p.x, p.y * cp - p.z * sp, p.y * sp + p.z * cp};
    const float cy = std::cos(m.fYaw), sy = std::sin(m.fYaw);
    p = {p.x * cy + p.z * sy, p.y, -p.x * sy + p.z * cy};
    const float cr = std::cos(m.fRoll), sr = std::sin(m.fRoll);
    p = {p.x * cr - p.y * sr, p.x * sr + p.y * cr, p.z};
    return {p.x + m.pos.x, p.y + m.pos.y, p.z + m.pos.z};
}

}  // namespace

CSimScene::CSimScene(ESceneKind kind, uint32_t seed)
    : m_eKind(kind),
      m_nSeed(seed),
      m_clean(kSmallPixels),
      m_label(kSmallPixels),
      m_room(kSmallPixels),
      m_rayX(kSmallWidth),
      m_rayY(kSmallHeight) {}

int CSimScene::HandCount() const {
    switch (m_eKind) {
        case ESceneKind::Hand:
            return 1;
        case ESceneKind::TwoHands:
            return 2;
        case ESceneKind::Empty:
            break;
    }
    return 0;
}

std::array<Sphere, CSimScene::kSpheresPerHand> CSimScene::HandSpheres(int h,
                                                                      uint32_t frameIndex) const {
    static const std::array<LocalSphere, kSpheresPerHand> shape = HandShape();
    const HandMotion m = MotionOf(m_eKind, h, frameIndex);
    std::array<Sphere, kSpheresPerHand> out{};
    for (int i = 0; i < kSpheresPerHand; ++i) {
        const Vec3 c = Place(shape[i], m);
        out[i] = {c.x, c.y, c.z, shape[i].r};
    }
    return out;
}

void CSimScene::RestoreRoom(float focal) {
    if (focal != m_fRoomFocal) {
        m_fRoomFocal = focal;
        RenderBackground(focal);
        for (int u = 0; u < kSmallWidth; ++u) {
            m_rayX[u] = (u + 0.5 - kCx) / focal;
        }
        for (int v = 0; v < kSmallHeight; ++v) {
            m_rayY[v] = (v + 0.5 - kCy) / focal;
        }
        m_drawn = PixelBound{0, kSmallWidth - 1, 0, kSmallHeight - 1};
    }
    const PixelBound& b = m_drawn;
    for (int v = b.v0; v <= b.v1 && b.u0 <= b.u1; ++v) {
        const int p = v * kSmallWidth + b.u0;
        const int n = b.u1 - b.u0 + 1;
        std::copy_n(m_room.begin() + p, n, m_clean.begin() + p);
        std::fill_n(m_label.begin() + p, n, int8_t{-1});
    }
    m_drawn = PixelBound{};
}

void CSimScene::RenderBackground(float focal) {
    for (int v = 0; v < kSmallHeight; ++v) {
        const float dy = (v + 0.5f - kCy) / focal;
        for (int u = 0; u < kSmallWidth; ++u) {
            const float dx = (u + 0.5f - kCx) / focal;
            float z = kWallMm;
            if (dy > 0.0f && kCameraHeightMm / dy < z) {
                z = kCameraHeightMm / dy;
            } else {
                const float x = dx * kWallMm, y = dy * kWallMm;
                if (x >= kDoorLeftMm && x < kDoorRightMm && y >= kDoorTopMm) {
                    z = kBeyondMm;
                }
            }
            m_room[v * kSmallWidth + u] = z;
        }
    }
}

void CSimScene::RenderHand(int h, uint32_t frameIndex, float focal) {
    const std::array<Sphere, kSpheresPerHand> spheres = HandSpheres(h, frameIndex);
    for (const Sphere& s : spheres) {
        if (s.z - s.r < 50.0f) {
            continue;  // at or behind the lens
        }
        const float cu = kCx + focal * s.x / s.z;
        const float cv = kCy + focal * s.y / s.z;
        const float rp = focal * s.r / (s.z - s.r) + 2.0f;
        const int u0 = std::max(0, static_cast<int>(std::floor(cu - rp)));
        const int u1 = std::min(kSmallWidth - 1, static_cast<int>(std::ceil(cu + rp)));
        const int v0 = std::max(0, static_cast<int>(std::floor(cv - rp)));
        const int v1 = std::min(kSmallHeight - 1, static_cast<int>(std::ceil(cv + rp)));
        if (u0 > u1 || v0 > v1) {
            continue;  // wholly outside the image
        }
        // The next frame puts the room back here.
        if (m_drawn.u0 > m_drawn.u1) {
            m_drawn = PixelBound{u0, u1, v0, v1};
        } else {
            m_drawn.u0 = std::min(m_drawn.u0, u0);
            m_drawn.u1 = std::max(m_drawn.u1, u1);
            m_drawn.v0 = std::min(m_drawn.v0, v0);
            m_drawn.v1 = std::max(m_drawn.v1, v1);
        }
        const double cc =
            double{s.x} * s.x + double{s.y} * s.y + double{s.z} * s.z - double{s.r} * s.r;
        for (int v = v0; v <= v1; ++v) {
            const double dy = m_rayY[v];
            const double dyy = dy * dy;
            const double dys = dy * s.y;
            for (int u = u0; u <= u1; ++u) {
                const double dx = m_rayX[u];
                // Ray t * (dx, dy, 1) against the sphere; t is then the depth.
                const double a = dx * dx + dyy + 1.0;
                const double b = dx * s.x + dys + s.z;
                const double disc = b * b - a * cc;
                if (disc < 0.0) {
                    continue;
                }
                const float z = static_cast<float>((b - std::sqrt(disc)) / a);
                const int p = v * kSmallWidth + u;
                if (z < m_clean[p]) {
                    m_clean[p] = z;
                    m_label[p] = static_cast<int8_t>(h);
                }
            }
        }
    }
}

void CSimScene::AddSensorEffects(uint32_t frameIndex, const SimParams& params, uint16_t* depth) {
    const uint64_t frameSeed = FrameSeed(m_nSeed, frameIndex);
    const float nearLimit = static_cast<float>(SensorNearLimit(params));
    const ESensorKernel kernel = FastestSensorKernel();
    for (int v = 0; v < kSmallHeight; ++v) {
        MeasureRow(kernel, m_clean.data(), v, frameSeed, nearLimit, depth + v * kSmallWidth);
    }
}

void CSimScene::ComputeTruth(const SimParams& params, SceneTruth* truth) const {
    const float lo = static_cast<float>(std::max(SensorNearLimit(params), TrackNear(params)));
    const float hi = static_cast<float>(std::min(kSensorMaxMm + 1, TrackFar(params)));
    double sumX[kMaxHands] = {}, sumY[kMaxHands] = {}, sumZ[kMaxHands] = {};
    float best[kMaxHands] = {kBeyondMm, kBeyondMm};
    *truth = SceneTruth{};
    for (int p = 0; p < kSmallPixels; ++p) {
        const int h = m_label[p];  // NOLINT(bugprone-signed-char-misuse): -1 marks the room
        const float d = m_clean[p];
        if (h < 0 || d < lo || d >= hi) {
            continue;
        }
        HandTruth& t = truth->hand[h];
        const int x = p % kSmallWidth, y = p / kSmallWidth;
        ++t.nPixels;
        sumX[h] += x;
        sumY[h] += y;
        sumZ[h] += d;
        if (d < best[h]) {
            best[h] = d;
            t.nPeakX = x;
            t.nPeakY = y;
            t.nPeakMm = static_cast<int>(std::lround(d));
        }
    }
    for (int h = 0; h < kMaxHands; ++h) {
        HandTruth& t = truth->hand[h];
        t.bPresent = t.nPixels > 0;
        if (t.bPresent) {
            t.fCenterX = static_cast<float>(sumX[h] / t.nPixels);
            t.fCenterY = static_cast<float>(sumY[h] / t.nPixels);
            t.fCenterMm = static_cast<float>(sumZ[h] / t.nPixels);
        }
    }
}

void CSimScene::Render(uint32_t frameIndex, const SimParams& params, uint16_t* depth,
                       SceneTruth* truth) {
    const int zoom = std::clamp(params.nZoom, kZoomMin, kZoomMax);
    const float focal = kBaseFocal * static_cast<float>(zoom) / kZoomDefault;
    RestoreRoom(focal);
    for (int h = 0; h < HandCount(); ++h) {
        RenderHand(h, frameIndex, focal);
    }
    if (depth != nullptr) {
        AddSensorEffects(frameIndex, params, depth);
    }
    if (truth != nullptr) {
        ComputeTruth(params, truth);
    }
}

}  // namespace simcam
