// The simulated scene and the tracker, driven frame by frame through the internal API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "simcam/SimScene.h"
#include "simcam/SimSettings.h"
#include "simcam/SimTracker.h"

using namespace simcam;

namespace {

struct Frame {
    std::vector<uint16_t> depth = std::vector<uint16_t>(kSmallPixels);
    SceneTruth truth;
    TrackResult track;
};

Frame RenderAndTrack(CSimScene& scene, CTracker& tracker, uint32_t index, const SimParams& params) {
    Frame f;
    scene.Render(index, params, f.depth.data(), &f.truth);
    tracker.Track(f.depth.data(), params, &f.track);
    return f;
}

SimParams ViewerParams() {
    SimParams p;  // what the viewer sets up: near mode on, range 200..2000, zoom 50
    p.bNearMode = true;
    return p;
}

// Every hand the scene shows in range is tracked once, with its nearest point and centroid.
void ExpectTrackingMatchesTruth(ESceneKind kind, uint32_t seed, int frames) {
    CSimScene scene(kind, seed);
    CTracker tracker;
    const SimParams params = ViewerParams();
    int nCompared = 0;
    for (int i = 0; i < frames; ++i) {
        const Frame f = RenderAndTrack(scene, tracker, static_cast<uint32_t>(i * 7), params);
        int expected = 0;
        for (const HandTruth& h : f.truth.hand) {
            expected += h.nPixels >= kMinObjectPixels ? 1 : 0;
        }
        ASSERT_EQ(f.track.nCount, expected) << "frame " << i * 7;
        for (const HandTruth& h : f.truth.hand) {
            if (h.nPixels < kMinObjectPixels) {
                continue;
            }
            // The tracked object whose centre lies nearest the hand's.
            const TrackedObject* best = nullptr;
            float bestD = 1e9f;
            for (int k = 0; k < f.track.nCount; ++k) {
                const TrackedObject& o = f.track.obj[k];
                const float d = std::hypot(o.center.x - h.fCenterX, o.center.y - h.fCenterY);
                if (d < bestD) {
                    bestD = d;
                    best = &o;
                }
            }
            ASSERT_NE(best, nullptr);
            SCOPED_TRACE(testing::Message() << "frame " << i * 7 << " hand at z " << h.fCenterMm);
            EXPECT_LE(std::fabs(best->peak.x - h.nPeakX), 2.0f);
            EXPECT_LE(std::fabs(best->peak.y - h.nPeakY), 2.0f);
            EXPECT_LE(std::fabs(best->peak.z - h.nPeakMm), 20.0f);
            EXPECT_LE(bestD, 3.0f);
            EXPECT_LE(std::fabs(best->center.z - h.fCenterMm), 20.0f);
            ++nCompared;
        }
    }
    EXPECT_GT(nCompared, frames / 2);  // the hands were mostly in range, so this compared
}

}  // namespace

TEST(SimSceneTracking, OneHandAgreesWithTruth) {
    ExpectTrackingMatchesTruth(ESceneKind::Hand, 1, 300);
}

TEST(SimSceneTracking, TwoHandsAgreeWithTruth) {
    ExpectTrackingMatchesTruth(ESceneKind::TwoHands, 77, 300);
}

namespace {

// The hand is nearest at frame 226 (about 0.6 m) and farthest at frame 75 (about 1.8 m).
constexpr uint32_t kNearFrame = 226;
constexpr uint32_t kFarFrame = 75;

std::vector<uint16_t> RenderDepth(CSimScene& scene, uint32_t index, const SimParams& params,
                                  SceneTruth* truth = nullptr) {
    std::vector<uint16_t> depth(kSmallPixels);
    scene.Render(index, params, depth.data(), truth);
    return depth;
}

}  // namespace

TEST(SimScene, SameSeedAndIndexGiveTheSameFrame) {
    CSimScene a(ESceneKind::TwoHands, 9);
    CSimScene b(ESceneKind::TwoHands, 9);
    const SimParams params = ViewerParams();
    const std::vector<uint16_t> first = RenderDepth(a, 123, params);
    RenderDepth(a, 124, params);  // whatever came in between
    EXPECT_EQ(RenderDepth(a, 123, params), first);
    EXPECT_EQ(RenderDepth(b, 123, params), first);
    EXPECT_NE(RenderDepth(a, 124, params), first);
}

TEST(SimScene, SeedChangesTheNoiseButNotTheMotion) {
    CSimScene a(ESceneKind::Hand, 1);
    CSimScene b(ESceneKind::Hand, 2);
    const SimParams params = ViewerParams();
    SceneTruth ta, tb;
    const std::vector<uint16_t> da = RenderDepth(a, 40, params, &ta);
    const std::vector<uint16_t> db = RenderDepth(b, 40, params, &tb);
    EXPECT_NE(da, db);
    EXPECT_EQ(ta.hand[0].nPixels, tb.hand[0].nPixels);
    EXPECT_EQ(ta.hand[0].nPeakX, tb.hand[0].nPeakX);
    EXPECT_EQ(ta.hand[0].nPeakMm, tb.hand[0].nPeakMm);
    // Same surfaces: the samples both measured differ by noise only.
    int both = 0, close = 0;
    for (int p = 0; p < kSmallPixels; ++p) {
        if (da[p] != 0 && db[p] != 0) {
            ++both;
            close += std::abs(da[p] - db[p]) <= 120 ? 1 : 0;
        }
    }
    EXPECT_GT(both, kSmallPixels * 3 / 4);
    EXPECT_EQ(close, both);
}

TEST(SimScene, HandMovesBetweenHalfAndNearlyTwoMetres) {
    CSimScene scene(ESceneKind::Hand, 1);
    SimParams params = ViewerParams();
    params.nRangeFarMm = kDepthRangeMaxMm;
    SceneTruth truth;
    int nearest = 100000, farthest = 0;
    for (uint32_t i = 0; i < 302; i += 2) {
        RenderDepth(scene, i, params, &truth);
        ASSERT_TRUE(truth.hand[0].bPresent) << i;
        EXPECT_FALSE(truth.hand[1].bPresent);
        nearest = std::min(nearest, truth.hand[0].nPeakMm);
        farthest = std::max(farthest, truth.hand[0].nPeakMm);
    }
    EXPECT_GE(nearest, 450);
    EXPECT_LE(nearest, 600);
    EXPECT_GE(farthest, 1650);
    EXPECT_LE(farthest, 1850);
}

TEST(SimScene, SensorLeavesHolesAtEdgesAndBeyondRange) {
    CSimScene scene(ESceneKind::Hand, 3);
    const SimParams params = ViewerParams();
    const std::vector<uint16_t> depth = RenderDepth(scene, kFarFrame, params);
    // The doorway in the back wall (right of centre, above the floor) is out of reach.
    int doorHoles = 0;
    for (int y = 60; y < 100; ++y) {
        for (int x = 215; x < 255; ++x) {
            doorHoles += depth[y * kSmallWidth + x] == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(doorHoles, 1500);
    // The wall around is measured, noisy, and about 3.5 m away.
    double sum = 0.0, sum2 = 0.0;
    int n = 0;
    for (int y = 5; y < 35; ++y) {
        for (int x = 5; x < 35; ++x) {
            const int d = depth[y * kSmallWidth + x];
            if (d != 0) {
                sum += d;
                sum2 += static_cast<double>(d) * d;
                ++n;
            }
        }
    }
    ASSERT_GT(n, 850);
    const double mean = sum / n;
    const double sd = std::sqrt(sum2 / n - mean * mean);
    EXPECT_NEAR(mean, 3500.0, 5.0);
    EXPECT_GT(sd, 5.0);   // far surfaces are noisy...
    EXPECT_LT(sd, 30.0);  // ...but still surfaces
    // Beside the hand's outline some background samples are missing.
    CTracker tracker;
    TrackResult track;
    tracker.Track(depth.data(), params, &track);
    ASSERT_EQ(track.nCount, 1);
    const RECT& r = track.obj[0].rcObject;
    int outlineHoles = 0;
    const int x0 = std::max<LONG>(0, r.left - 1), x1 = std::min<LONG>(kSmallWidth, r.right + 1);
    const int y0 = std::max<LONG>(0, r.top - 1), y1 = std::min<LONG>(kSmallHeight, r.bottom + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            outlineHoles += depth[y * kSmallWidth + x] == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(outlineHoles, 10);
}

TEST(SimScene, NearModeMeasuresCloserThanTheNearLimit) {
    CSimScene scene(ESceneKind::Hand, 1);
    SimParams on = ViewerParams();
    SimParams off = on;
    off.bNearMode = false;
    SceneTruth truthOn;
    const std::vector<uint16_t> withNear = RenderDepth(scene, kNearFrame, on, &truthOn);
    const std::vector<uint16_t> without = RenderDepth(scene, kNearFrame, off);
    ASSERT_LT(truthOn.hand[0].nPeakMm, kNearLimitOffMm);
    int below = 0;
    for (int p = 0; p < kSmallPixels; ++p) {
        ASSERT_TRUE(without[p] == 0 || without[p] >= kNearLimitOffMm - 10) << without[p];
        below += (withNear[p] != 0 && withNear[p] < kNearLimitOffMm) ? 1 : 0;
    }
    EXPECT_GT(below, 20);
}

TEST(SimScene, ZoomNarrowsTheFieldOfView) {
    CSimScene scene(ESceneKind::Hand, 1);
    SimParams wide = ViewerParams();
    SimParams tele = wide;
    tele.nZoom = 100;
    SceneTruth tw, tt;
    RenderDepth(scene, kFarFrame, wide, &tw);
    RenderDepth(scene, kFarFrame, tele, &tt);
    ASSERT_TRUE(tw.hand[0].bPresent);
    ASSERT_TRUE(tt.hand[0].bPresent);
    // Twice the focal length: four times the pixels, twice the offset from the centre.
    const double area = static_cast<double>(tt.hand[0].nPixels) / tw.hand[0].nPixels;
    EXPECT_GT(area, 3.3);
    EXPECT_LT(area, 4.7);
    const double offset = (tt.hand[0].nPeakY - 120.0) / (tw.hand[0].nPeakY - 120.0);
    EXPECT_NEAR(offset, 2.0, 0.2);
    EXPECT_NEAR(tt.hand[0].nPeakMm, tw.hand[0].nPeakMm, 2);
}

TEST(SimScene, FarLimitBoundsWhatIsTracked) {
    CSimScene scene(ESceneKind::TwoHands, 5);
    CTracker tracker;
    SimParams params = ViewerParams();
    SceneTruth truth;
    RenderDepth(scene, 40, params, &truth);
    ASSERT_TRUE(truth.hand[0].bPresent && truth.hand[1].bPresent);
    const int nearer = std::min(truth.hand[0].nPeakMm, truth.hand[1].nPeakMm);
    const int farther = std::max(truth.hand[0].nPeakMm, truth.hand[1].nPeakMm);
    ASSERT_GT(farther - nearer, 200);  // a frame with the hands well apart in depth

    struct Case {
        int nFar;
        int nObjects;
    };
    for (const Case c : {Case{nearer - 50, 0}, Case{(nearer + farther) / 2, 1},
                         Case{farther + 300, 2}, Case{kDepthRangeMaxMm, 2}}) {
        params.nRangeFarMm = c.nFar;
        const Frame f = RenderAndTrack(scene, tracker, 40, params);
        EXPECT_EQ(f.track.nCount, c.nObjects) << "far " << c.nFar;
        for (int i = 0; i < f.track.nCount; ++i) {
            EXPECT_LT(f.track.obj[i].peak.z, static_cast<float>(c.nFar));
            EXPECT_LT(f.track.obj[i].center.z, static_cast<float>(c.nFar));
        }
    }
}

TEST(SimScene, EmptyRoomHasNoObjectsEvenWithTheWidestRange) {
    CSimScene scene(ESceneKind::Empty, 1);
    CTracker tracker;
    SimParams params = ViewerParams();
    params.nRangeNearMm = 0;
    params.nRangeFarMm = kDepthRangeMaxMm;
    for (int zoom : {kZoomMin, 100, kZoomMax}) {
        params.nZoom = zoom;
        const Frame f = RenderAndTrack(scene, tracker, 10, params);
        EXPECT_EQ(f.track.nCount, 0) << zoom;
        EXPECT_FALSE(f.truth.hand[0].bPresent);
    }
}

namespace {

// a holds b.
bool Holds(const RECT& a, const RECT& b) {
    return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}

// The largest distance between matching sides of two boxes.
int SideGap(const RECT& a, const RECT& b) {
    return static_cast<int>(std::max({std::abs(a.left - b.left), std::abs(a.top - b.top),
                                      std::abs(a.right - b.right), std::abs(a.bottom - b.bottom)}));
}

}  // namespace

// The viewer frames the region in one colour and the hand and its front in another: in the
// default scenes each box lies inside the next and far enough from it to be told apart.
TEST(SimSceneTracking, RegionHandAndFrontBoxesNestAndDifferInTheDefaultScenes) {
    // The view doubles the small image: 3 pixels keep two frame lines 6 view pixels apart.
    constexpr int kVisibleGap = 3;
    const SimSettings defaults;
    for (const ESceneKind kind : {ESceneKind::Hand, ESceneKind::TwoHands}) {
        CSimScene scene(kind, defaults.nSeed);
        CTracker tracker;
        const SimParams params = ViewerParams();
        constexpr int kFrames = 200;
        int nCompared = 0;
        for (int n = 0; n < kFrames; ++n) {
            const uint32_t i = static_cast<uint32_t>(n * 10);  // through each motion's periods
            const Frame f = RenderAndTrack(scene, tracker, i, params);
            for (int k = 0; k < f.track.nCount; ++k) {
                const TrackedObject& o = f.track.obj[k];
                SCOPED_TRACE(testing::Message() << "scene " << static_cast<int>(kind) << " frame "
                                                << i << " object " << k);
                EXPECT_TRUE(Holds(o.rcObject, o.rcHand));
                EXPECT_TRUE(Holds(o.rcHand, o.rcFront));
                EXPECT_GE(SideGap(o.rcObject, o.rcHand), kVisibleGap);
                EXPECT_GE(SideGap(o.rcHand, o.rcFront), kVisibleGap);
                // The peak belongs to the front.
                EXPECT_TRUE(
                    Holds(o.rcFront,
                          RECT{static_cast<LONG>(o.peak.x), static_cast<LONG>(o.peak.y),
                               static_cast<LONG>(o.peak.x) + 1, static_cast<LONG>(o.peak.y) + 1}));
                ++nCompared;
            }
        }
        EXPECT_GT(nCompared, kFrames / 2) << static_cast<int>(kind);  // mostly in range
    }
}
