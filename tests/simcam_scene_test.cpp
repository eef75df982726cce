// The simulated scene and the tracker, driven frame by frame through the internal API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "simcam/SensorNoise.h"
#include "simcam/SimRandom.h"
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

// ---- pinned pictures ------------------------------------------------------------------------

namespace {

// FNV-1a over bytes, so a digest names the same bytes on every machine.
class CDigest {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            m_nHash = (m_nHash ^ b[i]) * 0x100000001B3ull;
        }
    }
    void Int(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            const uint8_t b = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
            Bytes(&b, 1);
        }
    }
    void Float(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Int(bits);
    }
    void Rect(const RECT& r) {
        Int(r.left);
        Int(r.top);
        Int(r.right);
        Int(r.bottom);
    }
    void Point(const Point3f& p) {
        Float(p.x);
        Float(p.y);
        Float(p.z);
    }
    uint64_t Value() const { return m_nHash; }

private:
    uint64_t m_nHash = 0xCBF29CE484222325ull;
};

uint64_t DepthDigest(const std::vector<uint16_t>& depth) {
    CDigest d;
    for (uint16_t v : depth) {
        d.Int(v);
    }
    return d.Value();
}

// What the tracker found and what the scene says is really there.
uint64_t TrackDigest(const TrackResult& track, const SceneTruth& truth) {
    CDigest d;
    d.Int(track.nCount);
    for (const TrackedObject& o : track.obj) {
        d.Rect(o.rcObject);
        d.Rect(o.rcHand);
        d.Rect(o.rcFront);
        d.Point(o.peak);
        d.Point(o.center);
        d.Int(o.nPixels);
    }
    for (const HandTruth& h : truth.hand) {
        d.Int(h.bPresent ? 1 : 0);
        d.Int(h.nPixels);
        d.Int(h.nPeakX);
        d.Int(h.nPeakY);
        d.Int(h.nPeakMm);
        d.Float(h.fCenterX);
        d.Float(h.fCenterY);
        d.Float(h.fCenterMm);
    }
    return d.Value();
}

struct PinnedFrame {
    ESceneKind kind;
    uint32_t seed;
    int nZoom;
    bool bNearMode;
    int nRangeNearMm;
    int nRangeFarMm;
    uint32_t index;
    uint64_t depthDigest;
    uint64_t trackDigest;
};

// Taken from the renderer and tracker that drew and searched every pixel, before they learnt
// to skip what a frame cannot change: the same seed and frame must give these same bytes.
const PinnedFrame kPinned[] = {
    {ESceneKind::Hand, 1, 50, true, 200, 2000, 0, 0x72E3C9DCE8D339A7ull, 0x7E9A74CA0A24FDC2ull},
    {ESceneKind::Hand, 1, 50, true, 200, 2000, 75, 0xF11FE87EE0B9B585ull, 0x90A073B21EA611EBull},
    {ESceneKind::Hand, 1, 50, true, 200, 2000, 226, 0xCB146D0A47EBB0DCull, 0xEEE928188C0D045Aull},
    {ESceneKind::Hand, 1, 50, true, 200, 2000, 1234, 0x3B8FD55A69FD8ECEull, 0x121A314271A1E59Eull},
    {ESceneKind::Hand, 1, 50, true, 200, 2000, 99991, 0x4A51C022BAE96F8Eull, 0xA931BE685A3FEF6Full},
    {ESceneKind::TwoHands, 77, 50, true, 200, 2000, 0, 0xDAB1A54F538FDB36ull,
     0x77D5CEE8E6ABB092ull},
    {ESceneKind::TwoHands, 77, 50, true, 200, 2000, 40, 0x5240F6A1827F8935ull,
     0x801BCF5720E5077Aull},
    {ESceneKind::TwoHands, 77, 50, true, 200, 2000, 131, 0x5AD624B658F58141ull,
     0x565F6AFDBB1AA6C1ull},
    {ESceneKind::TwoHands, 77, 50, true, 200, 2000, 2999, 0x80DAFE443E4608BDull,
     0x0958E1855B945014ull},
    {ESceneKind::TwoHands, 77, 50, true, 200, 2000, 100003, 0x78AAFBDC76C943CEull,
     0x94305254CCE36465ull},
    {ESceneKind::Empty, 3, 50, true, 200, 2000, 7, 0xFAF25E5AECA9434Cull, 0x08FD0A89C6878385ull},
    {ESceneKind::Hand, 5, 120, false, 300, 1500, 20, 0xB98FD894A2148320ull, 0x0B2A172A3A8AD71Aull},
    {ESceneKind::Hand, 5, 120, false, 300, 1500, 220, 0x0D053FC66A64277Aull, 0x0A291358E853A5ADull},
    {ESceneKind::TwoHands, 1, 200, true, 0, 16000, 60, 0x5BEE3C8E9345F05Bull,
     0x0B516BD64A4043A9ull},
    {ESceneKind::TwoHands, 1, 200, true, 0, 16000, 110, 0x30F40FAA33BFBDC3ull,
     0xA0F1A5CC54F9F72Bull},
    {ESceneKind::TwoHands, 1, 200, true, 0, 16000, 160, 0x36D2EB10AEB7AE47ull,
     0x0F30A80ED2152158ull},
    {ESceneKind::TwoHands, 1, 100, true, 0, 16000, 333, 0x81CE4C4464BD76B9ull,
     0xC18052880B7C7B8Dull},
};

SimParams ParamsOf(const PinnedFrame& f) {
    SimParams p;
    p.nZoom = f.nZoom;
    p.bNearMode = f.bNearMode;
    p.nRangeNearMm = f.nRangeNearMm;
    p.nRangeFarMm = f.nRangeFarMm;
    return p;
}

}  // namespace

TEST(SimScene, PinnedFramesKeepTheirBytesInAnyOrder) {
    // The frames asked for backwards, then forwards, of scenes and trackers that live through
    // all of them: nothing a previous frame (of any scene or setting) left behind may change
    // the next.
    CSimScene hand1(ESceneKind::Hand, 1), hand5(ESceneKind::Hand, 5);
    CSimScene two77(ESceneKind::TwoHands, 77), two1(ESceneKind::TwoHands, 1);
    CSimScene empty3(ESceneKind::Empty, 3);
    CTracker tracker;
    const auto sceneOf = [&](const PinnedFrame& f) -> CSimScene& {
        if (f.kind == ESceneKind::Empty) {
            return empty3;
        }
        if (f.kind == ESceneKind::Hand) {
            return f.seed == 1 ? hand1 : hand5;
        }
        return f.seed == 77 ? two77 : two1;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < std::size(kPinned); ++k) {
            const PinnedFrame& f = kPinned[pass == 0 ? std::size(kPinned) - 1 - k : k];
            const Frame out = RenderAndTrack(sceneOf(f), tracker, f.index, ParamsOf(f));
            SCOPED_TRACE(testing::Message()
                         << "scene " << static_cast<int>(f.kind) << " seed " << f.seed << " zoom "
                         << f.nZoom << " frame " << f.index);
            EXPECT_EQ(DepthDigest(out.depth), f.depthDigest);
            EXPECT_EQ(TrackDigest(out.track, out.truth), f.trackDigest);
        }
    }
}

// ---- the sensor's kernels ---------------------------------------------------------------------

namespace {

// Noise-free images that reach every branch of the sensor's rule: depths on both sides of the
// near and far limits and right on them, steps just under and over the edge threshold in every
// direction, and the rest of the room's range.
std::vector<float> HostileCleanImage(uint32_t seed) {
    CSimRandom rng(seed);
    std::vector<float> clean(kSmallPixels);
    const float kSpecial[] = {0.0f,    199.99f, 200.0f,  200.01f, 599.99f, 600.0f,   600.01f,
                              5999.9f, 6000.0f, 6000.1f, 9000.0f, 3500.0f, 3549.99f, 3550.0f};
    for (float& d : clean) {
        const uint64_t r = rng.Next();
        if ((r & 7) == 0) {
            d = kSpecial[(r >> 8) % std::size(kSpecial)];
        } else {
            d = 100.0f + static_cast<float>((r >> 16) % 600000) / 100.0f;  // 100 .. 6100 mm
        }
    }
    // Runs of one depth, so that many pixels have neighbours on the same surface.
    for (int p = 1; p < kSmallPixels; ++p) {
        if ((rng.Next() & 3) != 0) {
            clean[p] = clean[p - 1];
        }
    }
    return clean;
}

}  // namespace

class SensorKernelTest : public ::testing::TestWithParam<ESensorKernel> {};

TEST_P(SensorKernelTest, GivesThePlainRulesBytes) {
    const ESensorKernel kernel = GetParam();
    if (!SensorKernelRuns(kernel)) {
        GTEST_SKIP() << "this processor does not run it";
    }
    int nCompared = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const std::vector<float> clean = HostileCleanImage(seed);
        for (const float nearLimit : {200.0f, 600.0f}) {
            const uint64_t frameSeed = FrameSeed(seed, seed * 1000);
            std::vector<uint16_t> plain(kSmallWidth), fast(kSmallWidth);
            for (int v = 0; v < kSmallHeight; ++v) {
                MeasureRow(ESensorKernel::kPlain, clean.data(), v, frameSeed, nearLimit,
                           plain.data());
                MeasureRow(kernel, clean.data(), v, frameSeed, nearLimit, fast.data());
                ASSERT_EQ(fast, plain) << "seed " << seed << " near " << nearLimit << " row " << v;
                ++nCompared;
            }
        }
    }
    EXPECT_EQ(nCompared, 6 * 2 * kSmallHeight);
}

INSTANTIATE_TEST_SUITE_P(SensorKernel, SensorKernelTest,
                         ::testing::Values(ESensorKernel::kAvx2, ESensorKernel::kAvx512),
                         [](const auto& info) {
                             return std::string(info.param == ESensorKernel::kAvx2 ? "Avx2"
                                                                                   : "Avx512");
                         });

TEST(SensorKernel, TheFastestKernelRunsHere) {
    EXPECT_TRUE(SensorKernelRuns(FastestSensorKernel()));
    EXPECT_TRUE(SensorKernelRuns(ESensorKernel::kPlain));
}
