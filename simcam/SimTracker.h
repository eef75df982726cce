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
// Three nested boxes per object, each around the region's pixels within a depth span behind
// its peak: the whole region (hand and forearm; ZOLV_GetObject), the hand (area) and its front
// (box). The scenes' regions reach 160 to 250 mm behind the peak at the forearm's far end; a
// 150 mm hand took in nearly all of that in some poses, and its box hid under the region's.
// 110 mm stops within the forearm's near half and 50 mm keeps the bent index finger and the
// face of the palm: in the default hand and two-hands scenes each box then differs from the
// next by at least 6 pixels on some side (12 in the view).
inline constexpr int kHandSpanMm = 110;
inline constexpr int kFrontSpanMm = 50;
static_assert(0 < kFrontSpanMm && kFrontSpanMm < kHandSpanMm, "the front lies within the hand");

struct TrackedObject {
    RECT rcObject{};   // whole region, right and bottom exclusive
    RECT rcHand{};     // pixels within kHandSpanMm of the peak
    RECT rcFront{};    // pixels within kFrontSpanMm of the peak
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

    // The region of seed, labelled id: 8-neighbours in [lo, hi) that continue the same
    // surface, its pixels queued from m_queue[nQueued] on.
    Region Fill(const uint16_t* depth, int lo, int hi, int seed, int id, int nQueued);
    // r among the kMaxObjects regions with the nearest points so far, nearest first.
    static void KeepNearest(Region* best, int* nBest, const Region& r);
    void Describe(const uint16_t* depth, const Region& region, TrackedObject* obj) const;
    // The mean depth of the region's pixels in the 3 x 3 neighbourhood of (x, y).
    float NeighbourhoodMean(const uint16_t* depth, const Region& region, int x, int y) const;
    // The hand and front boxes: the region's pixels within their spans behind peakMm.
    void SpanBoxes(const uint16_t* depth, const Region& region, float peakMm,
                   TrackedObject* obj) const;

    std::vector<int32_t> m_label;
    std::vector<int32_t> m_queue;
    int m_nLabelled = 0;  // m_queue[0 .. m_nLabelled) are the pixels the last frame labelled
};

// Fills the tracking record the host reads: object i in box/peak/center/valid/area i (box the
// front, area the hand; ZOLV_GetObject hands out the whole region), the rest zero.
void FillPeakInfo(const TrackResult& result, PeakInfo* info);

}  // namespace simcam
