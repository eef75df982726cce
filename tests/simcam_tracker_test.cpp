// The tracker on hand-made depth images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simcam/SimTracker.h"

using namespace simcam;

namespace {

// A depth image with a far wall and rectangles painted onto it.
struct DepthImage {
    // Unpainted pixels lie at 3500, past the far limit of 2000 that the tests pass with painted
    // shapes, so only the rectangles can become objects.
    std::vector<uint16_t> d = std::vector<uint16_t>(kSmallPixels, 3500);

    // right and bottom are exclusive: Fill(20, 30, 40, 50, ...) paints 20 x 20 = 400 pixels.
    // Coordinates aren't checked, so a caller must stay inside the image; a later call overwrites
    // an earlier one.
    void Fill(int left, int top, int right, int bottom, uint16_t mm) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                d[y * kSmallWidth + x] = mm;
            }
        }
    }
    uint16_t& At(int x, int y) { return d[y * kSmallWidth + x]; }
};

SimParams Range(int nearMm, int farMm) {
    SimParams p;
    p.nRangeNearMm = nearMm;
    p.nRangeFarMm = farMm;
    return p;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TrackResult TrackImage(const DepthImage& img, const SimParams& params) {
    // A new tracker for each call, so no result can depend on an image tracked before.
    CTracker tracker;
    TrackResult r;
    tracker.Track(img.d.data(), params, &r);
    return r;
}

}  // namespace

TEST(SimTracker, FindsBlobsNearestFirstWithExactGeometry) {
    DepthImage img;
    img.Fill(20, 30, 40, 50, 1500);     // 20 x 20, farther
    img.Fill(200, 100, 210, 130, 900);  // 10 x 30, nearer
    // Repaints a pixel already in the rectangle: the count stays 300 and the depth sum drops by
    // 20.
    img.At(205, 110) = 880;             // its nearest point
    const TrackResult r = TrackImage(img, Range(200, 2000));
    ASSERT_EQ(r.nCount, 2);
    const TrackedObject& a = r.obj[0];
    EXPECT_EQ(a.nPixels, 300);
    EXPECT_EQ(a.rcObject.left, 200);
    EXPECT_EQ(a.rcObject.top, 100);
    EXPECT_EQ(a.rcObject.right, 210);  // exclusive
    EXPECT_EQ(a.rcObject.bottom, 130);
    // The mean of the pixel columns 200 to 209; the exclusive edge at 210 isn't part of it.
    EXPECT_FLOAT_EQ(a.center.x, 204.5f);
    EXPECT_FLOAT_EQ(a.center.y, 114.5f);
    EXPECT_FLOAT_EQ(a.center.z, (300 * 900.0f - 20.0f) / 300.0f);
    EXPECT_FLOAT_EQ(a.peak.x, 205.0f);
    EXPECT_FLOAT_EQ(a.peak.y, 110.0f);
    EXPECT_FLOAT_EQ(a.peak.z, (9 * 900.0f - 20.0f) / 9.0f);  // smoothed over 3 x 3
    const TrackedObject& b = r.obj[1];
    EXPECT_EQ(b.nPixels, 400);
    EXPECT_FLOAT_EQ(b.center.x, 29.5f);
    EXPECT_FLOAT_EQ(b.center.z, 1500.0f);
}

// The farthest object is painted first and leftmost, so keeping objects in the order painted or
// scanned would fail here; 1200 must give way to 700 and 1000.
TEST(SimTracker, ReportsOnlyTheTwoNearestObjects) {
    DepthImage img;
    img.Fill(10, 10, 30, 30, 1200);
    img.Fill(100, 10, 120, 30, 700);
    img.Fill(200, 10, 220, 30, 1000);
    const TrackResult r = TrackImage(img, Range(200, 2000));
    ASSERT_EQ(r.nCount, 2);
    EXPECT_FLOAT_EQ(r.obj[0].center.x, 109.5f);
    EXPECT_FLOAT_EQ(r.obj[1].center.x, 209.5f);
}

TEST(SimTracker, DepthStepsSplitTouchingSurfaces) {
    DepthImage img;
    img.Fill(50, 50, 70, 70, 800);
    img.Fill(70, 50, 90, 70, 800 + kJoinStepMm + 1);  // adjoining, one step behind
    TrackResult r = TrackImage(img, Range(200, 2000));
    EXPECT_EQ(r.nCount, 2);
    // Repaints the right half only. A difference of exactly kJoinStepMm still joins, giving 2 x
    // 400 pixels.
    img.Fill(70, 50, 90, 70, 800 + kJoinStepMm);  // within a step: one surface
    r = TrackImage(img, Range(200, 2000));
    ASSERT_EQ(r.nCount, 1);
    EXPECT_EQ(r.obj[0].nPixels, 800);
}

TEST(SimTracker, IgnoresSpeckleHolesAndWhatLiesOutsideTheRange) {
    DepthImage img;
    img.Fill(10, 10, 16, 16, 900);  // 36 pixels: speckle
    img.Fill(100, 100, 120, 120, 1999);
    img.Fill(150, 100, 170, 120, 2000);  // at the far limit: outside
    img.Fill(200, 100, 220, 120, 199);   // nearer than the near limit
    img.Fill(250, 100, 270, 120, 0);     // no measurement
    const TrackResult r = TrackImage(img, Range(200, 2000));
    ASSERT_EQ(r.nCount, 1);
    // Columns 100 to 119 average 109.5, so the survivor is the rectangle at 1999, the last depth
    // inside the range.
    EXPECT_FLOAT_EQ(r.obj[0].center.x, 109.5f);

    // The room is beyond the tracking limit whatever far limit the host sets.
    EXPECT_EQ(TrackImage(DepthImage{}, Range(0, kDepthRangeMaxMm)).nCount, 0);
    // Equal limits leave an empty range, because the far one is exclusive.
    EXPECT_EQ(TrackImage(img, Range(1000, 1000)).nCount, 0);
}

TEST(SimTracker, HandBoxCoversOnlyTheFrontOfTheObject) {
    DepthImage img;
    img.Fill(100, 50, 130, 80, 800);   // hand
    img.Fill(105, 80, 125, 200, 850);  // forearm, leaving the image at a gentle slope
    for (int y = 80; y < 200; ++y) {
        // Row 80 starts at the hand's own 800 and each row adds 3, so no step splits the arm from
        // the hand; row 199 ends at 1157, still in range.
        img.Fill(105, y, 125, y + 1, static_cast<uint16_t>(800 + (y - 80) * 3));
    }
    const TrackResult r = TrackImage(img, Range(200, 2000));
    ASSERT_EQ(r.nCount, 1);
    const TrackedObject& o = r.obj[0];
    EXPECT_EQ(o.rcObject.bottom, 200);
    EXPECT_EQ(o.rcHand.top, 50);
    EXPECT_EQ(o.rcHand.left, 100);
    EXPECT_EQ(o.rcHand.right, 130);
    // Row y lies (y - 80) * 3 behind the nearest depth, so the last row within the span is 80 +
    // kHandSpanMm / 3; the 1 makes the edge exclusive. A span of 100, for instance, would end at
    // row 113 (899) and give 114.
    EXPECT_EQ(o.rcHand.bottom, 80 + kHandSpanMm / 3 + 1);
    // The front is a shorter span of the same slope, inside the hand.
    EXPECT_EQ(o.rcFront.top, 50);
    EXPECT_EQ(o.rcFront.left, 100);
    EXPECT_EQ(o.rcFront.right, 130);
    EXPECT_EQ(o.rcFront.bottom, 80 + kFrontSpanMm / 3 + 1);
    // The exact values above would also hold for equal spans; this demands that the front really
    // is shorter.
    EXPECT_LT(o.rcFront.bottom, o.rcHand.bottom);
    EXPECT_LT(o.rcHand.bottom, o.rcObject.bottom);

    // The record's box is the front and its area the hand; the whole region is ZOLV_GetObject's.
    PeakInfo info;
    FillPeakInfo(r, &info);
    EXPECT_TRUE(SameRect(info.box[0], o.rcFront));
    EXPECT_TRUE(SameRect(info.area[0], o.rcHand));
}

TEST(SimTracker, PeakInfoHoldsObjectsInOrderAndZerosTheRest) {
    DepthImage img;
    img.Fill(20, 30, 40, 50, 1500);
    const TrackResult one = TrackImage(img, Range(200, 2000));
    PeakInfo info;
    // A nonzero pattern first, so the zeros expected below must have been written by FillPeakInfo.
    std::memset(&info, 0x55, sizeof(info));
    FillPeakInfo(one, &info);
    EXPECT_EQ(info.valid[0], 1);
    EXPECT_EQ(info.valid[1], 0);
    // The object is flat, so its hand and front boxes both cover the whole rectangle.
    EXPECT_EQ(info.area[0].left, 20);
    EXPECT_EQ(info.area[0].bottom, 50);
    EXPECT_EQ(info.box[0].right, 40);
    EXPECT_FLOAT_EQ(info.center[0].z, 1500.0f);
    EXPECT_FLOAT_EQ(info.peak[1].x, 0.0f);
    EXPECT_EQ(info.box[1].right, 0);
    EXPECT_EQ(info.reserved0[0], 0);

    TrackResult none;
    none.nCount = 0;
    // info still holds the object from the first call, so this also shows that a stale record is
    // cleared.
    FillPeakInfo(none, &info);
    EXPECT_EQ(info.valid[0], 0);
    EXPECT_FLOAT_EQ(info.center[0].z, 0.0f);
}

TEST(SimTracker, NullImageTracksNothing) {
    CTracker tracker;
    TrackResult r;
    // A count that is already zero would prove nothing; Track must reset this one even without an
    // image.
    r.nCount = 5;
    tracker.Track(nullptr, SimParams{}, &r);
    EXPECT_EQ(r.nCount, 0);
}
