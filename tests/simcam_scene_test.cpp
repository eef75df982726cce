// The simulated scene and the tracker, driven frame by frame through the internal API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "simcam/SimScene.h"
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
