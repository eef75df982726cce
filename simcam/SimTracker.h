// Finds up to two objects in a depth image: connected regions of pixels inside the tracking
// interval whose neighbours differ in depth by little, the nearest regions first.
#pragma once

#include <cstdint>
#include <vector>

#include "camera/Records.h"
#include "simcam/SimTypes.h"

namespace simcam {

inline constexpr int kMaxObjects = 2;
// Regions smaller than this are speckle, not objects.
inline constexpr int kMinObjectPixels = 40;
// Neighbouring pixels further apart in depth than this belong to different surfaces.
inline constexpr int kJoinStepMm = 60;
// The hand box holds the object's pixels within this depth behind its peak.
inline constexpr int kHandSpanMm = 150;

struct TrackedObject {
    RECT rcObject{};   // whole region, right and bottom exclusive
    RECT rcHand{};     // pixels within kHandSpanMm of the peak
    Point3f peak{};    // nearest point (depth smoothed over its 3 x 3 neighbourhood)
    Point3f center{};  // centroid with the mean depth
    int nPixels = 0;
};

struct TrackResult {
    int nCount = 0;
    TrackedObject obj[kMaxObjects];
};

class CTracker {
public:
    CTracker();

    // depth holds kSmallPixels samples in mm, 0 meaning no measurement.
    void Track(const uint16_t* depth, const SimParams& params, TrackResult* out);

private:
    struct Region {
        int nId = 0;
        int nStart = 0;  // its pixels are m_queue[nStart, nStart + nPixels)
        int nPixels = 0;
        int nMinMm = 0;
    };

    void Describe(const uint16_t* depth, const Region& region, TrackedObject* obj) const;

    std::vector<int32_t> m_label;
    std::vector<int32_t> m_queue;
};

// Fills the tracking record the host reads: object i in box/peak/center/valid/area i, the
// rest zero.
void FillPeakInfo(const TrackResult& result, PeakInfo* info);

}  // namespace simcam
