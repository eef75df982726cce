// The simulated room in front of the camera: a back wall with a doorway, the floor, and one or
// two hands (palm, five fingers, forearm) moving between about 0.5 and 1.8 m. Rendering is a
// pure function of the scene kind, the seed, the frame index and the host's settings.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "simcam/SimTypes.h"

namespace simcam {

inline constexpr int kMaxHands = 2;

// Where a hand really is in one frame, measured on the noise-free image: only its pixels that
// the sensor can measure and that lie inside the tracking interval count.
struct HandTruth {
    bool bPresent = false;  // at least one pixel counts
    int nPixels = 0;
    int nPeakX = 0;  // nearest pixel
    int nPeakY = 0;
    int nPeakMm = 0;
    float fCenterX = 0.0f;  // centroid of the pixels, mean depth
    float fCenterY = 0.0f;
    float fCenterMm = 0.0f;
};

struct SceneTruth {
    std::array<HandTruth, kMaxHands> hand{};
};

struct Sphere {
    float x, y, z;  // camera space, mm: x right, y down, z forward
    float r;
};

class CSimScene {
public:
    CSimScene(ESceneKind kind, uint32_t seed);

    // Writes kSmallPixels depth samples in mm (0 = no measurement). truth may be null.
    void Render(uint32_t frameIndex, const SimParams& params, uint16_t* depth, SceneTruth* truth);

    // Number of hands the scene holds (0, 1 or 2).
    int HandCount() const;

    // The spheres making up hand h at a frame, in camera space (for tests and documentation).
    static constexpr int kSpheresPerHand = 36;
    std::array<Sphere, kSpheresPerHand> HandSpheres(int h, uint32_t frameIndex) const;

private:
    // Pixels u0..u1 of rows v0..v1, inclusive; empty when u1 < u0.
    struct PixelBound {
        int u0 = 0, u1 = -1, v0 = 0, v1 = -1;
    };

    // The room depends on nothing but the focal length: it is drawn once per focal length, and
    // each frame puts it back only where the hands drew over it the frame before.
    void RestoreRoom(float focal);
    void RenderBackground(float focal);
    // Draws hand h's spheres, each only inside its own screen-space bound.
    void RenderHand(int h, uint32_t frameIndex, float focal);
    void AddSensorEffects(uint32_t frameIndex, const SimParams& params, uint16_t* depth);
    void ComputeTruth(const SimParams& params, SceneTruth* truth) const;

    ESceneKind m_eKind;
    uint32_t m_nSeed;
    std::vector<float> m_clean;   // noise-free depth per pixel, mm
    std::vector<int8_t> m_label;  // -1 room, else hand index
    std::vector<float> m_room;    // the room alone at m_fRoomFocal
    float m_fRoomFocal = 0.0f;    // 0: not drawn yet
    PixelBound m_drawn;           // what the hands covered since the room was last put back
    // Ray directions per column and per row (x / z and y / z) at m_fRoomFocal.
    std::vector<double> m_rayX;
    std::vector<double> m_rayY;
};

}  // namespace simcam
