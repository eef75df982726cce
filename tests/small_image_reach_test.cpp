// The part of the small depth image the viewer reads, as the rule libraries see it
// (camera/SmallImageReach.h) says: with the small image's memory ending right where the rule
// says the viewer stops, every read of the frame path (the colouring in the normal and the
// segmentation view with its pick, the copy kept for the depth under the mouse) stays inside;
// a read past it ends the process, vector loads included. A recorder copies by the same rule.
#include <gtest/gtest.h>

#include <cstring>

#include "camera/Records.h"
#include "camera/SmallImageReach.h"
#include "pipeline/Colorize.h"
#include "pipeline/FrameState.h"
#include "pipeline/SmallImageCopy.h"
#include "tests/support/TestSystem.h"

namespace {

constexpr auto kArea = static_cast<int64_t>(kFramePixelBytes / 3);

struct ReachCase {
    int nFrameWidth;
    int nSmallWidth;
    int nSmallHeight;
    int64_t nReach;  // worked out by hand from the colouring's blocks
};

void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.nFrameWidth << " wide, " << c.nSmallWidth << " x " << c.nSmallHeight;
}

class SmallImageReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(SmallImageReachTest, TheViewerReadsNoFurther) {
    const ReachCase& c = GetParam();
    const int64_t reach = SmallImageReach(c.nFrameWidth, c.nSmallWidth, c.nSmallHeight);
    EXPECT_EQ(reach, c.nReach);
    CPageGuardedBytes memory(static_cast<size_t>(reach) * 2, CPageGuardedBytes::Flush::kEnd);
    ASSERT_NE(memory.Data(), nullptr);
    auto* small = reinterpret_cast<uint16_t*>(memory.Data());
    for (int64_t i = 0; i < reach; ++i) {
        small[i] = static_cast<uint16_t>(500 + i % 3000);
    }
    FrameBufferPtr src = AllocFrameBuffer();
    FrameBufferPtr dst = AllocFrameBuffer();
    ASSERT_TRUE(src && dst);
    src->header.biWidth = c.nFrameWidth;
    src->header.biHeight = c.nFrameWidth > 0 ? static_cast<int>(kArea / c.nFrameWidth) : 0;
    const int W = c.nFrameWidth;
    const int s = W > 0 && c.nSmallWidth > 0 ? W / c.nSmallWidth : 0;
    const int lastRow = static_cast<int>((reach - 1) / (c.nSmallWidth > 0 ? c.nSmallWidth : 1));

    DepthTable table;
    PeakInfo peak{};
    ViewOptions view;
    PickState pick;
    ColorizeDepth(*src, *dst, peak, small, c.nSmallWidth, c.nSmallHeight, 0, view, table, pick);
    if (reach > 0) {
        // The first sample's block was coloured from the samples, not left as it was.
        EXPECT_NE(std::memcmp(dst->pixels, "\0\0\0", 3), 0);
    }
    // Segmentation: picks at the edges of the last block row read, and past it.
    view.m_bShowSegment = 1;
    const int32_t picks[][2] = {{0, 0},
                                {W - 1, 0},
                                {0, lastRow * s},
                                {W - 1, lastRow * s},
                                {0, (lastRow + 1) * s},
                                {W / 2, lastRow * s + s - 1}};
    for (const auto& p : picks) {
        pick.m_ptSelect = POINT{p[0], p[1]};
        pick.m_bPickPending = 1;
        ColorizeDepth(*src, *dst, peak, small, c.nSmallWidth, c.nSmallHeight, 0, view, table, pick);
    }
    // The copy for the depth under the mouse, for every frame height the header may give.
    CSmallImageCopy copy;
    ASSERT_TRUE(copy.Allocate());
    const int32_t heights[] = {1, 480, 720, static_cast<int32_t>(src->header.biHeight)};
    for (const int32_t h : heights) {
        copy.Take(small, c.nSmallWidth, c.nSmallHeight, FrameSize{c.nFrameWidth, h});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallImageReachTest,
    ::testing::Values(
        ReachCase{640, 320, 240, int64_t{320} * 240},   // blocks of 2, all of it
        ReachCase{640, 320, 720, int64_t{320} * 720},   // the 640-wide area holds 720 block rows
        ReachCase{640, 320, 5000, int64_t{320} * 720},  // taller than the area: 720 block rows
        ReachCase{1280, 320, 720, int64_t{320} * 180},  // blocks of 4: 180 block rows
        ReachCase{1280, 640, 720, int64_t{640} * 360},  // blocks of 2
        ReachCase{100, 3, 700, int64_t{279} * 3 + 3},   // blocks of 33, narrower than the frame
        ReachCase{1000, 1000, 2000, int64_t{921} * 1000 + 600},  // the last row only partly inside
        ReachCase{1279, 639, 720,
                  int64_t{360} * 639 + 360},  // blocks of 2: the last row partly inside
        ReachCase{640, 1280, 720, 0},         // wider than the frame: nothing coloured
        ReachCase{0, 320, 240, 0},            // a frame of no width
        ReachCase{640, 320, 0, 0}),           // no rows
    [](const ::testing::TestParamInfo<ReachCase>& info) {
        const ReachCase& c = info.param;
        return std::to_string(c.nFrameWidth) + "Wide" + std::to_string(c.nSmallWidth) + "x" +
               std::to_string(c.nSmallHeight);
    });

}  // namespace
