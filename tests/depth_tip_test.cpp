// The depth under the mouse without a window: the copy of a frame's small image, the pointer's
// way through the view's mirrored stretch to a small-image pixel, and the tip's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Records.h"
#include "pipeline/Colorize.h"
#include "pipeline/DepthTip.h"
#include "pipeline/Display.h"
#include "pipeline/FrameState.h"
#include "pipeline/SmallImageCopy.h"
#include "platform/DrawContext.h"

namespace {

constexpr int X0 = 26;
constexpr int Y0 = 32;
constexpr RECT kView{X0, Y0, X0 + 640, Y0 + 480};

// A sample no two pixels of a 320 x 240 image share, never 0, so a wrong pixel shows.
uint16_t Code(int x, int y) {
    return static_cast<uint16_t>(1 + x + 320 * (y % 200));
}

std::vector<uint16_t> CodedImage(int sw, int sh) {
    std::vector<uint16_t> v(size_t(sw) * size_t(sh));
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            v[size_t(y) * size_t(sw) + size_t(x)] = Code(x, y);
        }
    }
    return v;
}

CSmallImageCopy CopyOf(const std::vector<uint16_t>& small, int sw, int sh, FrameSize frame) {
    CSmallImageCopy copy;
    EXPECT_TRUE(copy.Allocate());
    copy.Take(small.data(), sw, sh, frame);
    return copy;
}

// ---- the pointer through the view to a small-image pixel ------------------------------------

struct PointCase {
    const char* name;
    POINT pt;    // client pixels
    bool bShow;  // a tip at all
    int x, y;    // small-image pixel when shown
};

// A VGA frame (640 x 480) of a 320 x 240 small image: 2 x 2 blocks, mirrored left to right.
const PointCase kVgaPoints[] = {
    {"TopLeftOfTheViewIsTheLastColumn", {X0, Y0}, true, 319, 0},
    {"TopRightOfTheViewIsTheFirstColumn", {X0 + 639, Y0}, true, 0, 0},
    {"BottomLeft", {X0, Y0 + 479}, true, 319, 239},
    {"BottomRight", {X0 + 639, Y0 + 479}, true, 0, 239},
    {"TheClickExampleOfTheSegmentationPick", {X0 + 10, Y0 + 20}, true, 314, 10},
    {"OddViewPixelsShareTheBlock", {X0 + 11, Y0 + 21}, true, 314, 10},
    {"NextBlock", {X0 + 12, Y0 + 22}, true, 313, 11},
    {"LeftOfTheView", {X0 - 1, Y0 + 100}, false, 0, 0},
    {"AboveTheView", {X0 + 100, Y0 - 1}, false, 0, 0},
    {"RightEdgeIsOutside", {X0 + 640, Y0 + 100}, false, 0, 0},
    {"BottomEdgeIsOutside", {X0 + 100, Y0 + 480}, false, 0, 0},
    {"FarAway", {INT_MAX, INT_MIN}, false, 0, 0},
};

class VgaPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(VgaPointTest, FindsTheMirroredSmallPixel) {
    const PointCase& c = GetParam();
    const std::vector<uint16_t> small = CodedImage(320, 240);
    const CSmallImageCopy copy = CopyOf(small, 320, 240, FrameSize{640, 480});
    const DepthTip tip = DepthTipAt(copy, FrameSize{640, 480}, kView, c.pt, false);
    ASSERT_EQ(tip.bShow, c.bShow);
    if (!c.bShow) {
        return;
    }
    EXPECT_TRUE(tip.bDepth);
    EXPECT_EQ(tip.x, c.x);
    EXPECT_EQ(tip.y, c.y);
    EXPECT_EQ(tip.depth, Code(c.x, c.y));
    EXPECT_EQ(std::string(tip.text), "x:" + std::to_string(c.x) + ", y:" + std::to_string(c.y) +
                                         "  " + std::to_string(Code(c.x, c.y)) + " mm");
}

INSTANTIATE_TEST_SUITE_P(DepthTip, VgaPointTest, ::testing::ValuesIn(kVgaPoints),
                         [](const auto& info) { return std::string(info.param.name); });

// The view shows the display buffer stretched; the tip must read the pixel the view shows.
// Every view pixel of a display buffer whose pixels carry their own index is compared with the
// mapping, for shapes the display stretches, shrinks and stretches unevenly.
struct ShapeCase {
    int W, H;
};

class ViewMappingTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ViewMappingTest, AgreesWithWhatTheDisplayShowsAtEveryViewPixel) {
    const ShapeCase c = GetParam();
    FrameBufferPtr fb = AllocFrameBuffer();
    ASSERT_NE(fb, nullptr);
    fb->header.biWidth = c.W;
    fb->header.biHeight = c.H;
    fb->header.biBitCount = 24;
    const int64_t n = int64_t{c.W} * c.H;
    for (int64_t p = 0; p < n; ++p) {
        fb->pixels[3 * p] = static_cast<uint8_t>(p);
        fb->pixels[3 * p + 1] = static_cast<uint8_t>(p >> 8);
        fb->pixels[3 * p + 2] = static_cast<uint8_t>(p >> 16);
    }
    CClientImage image(700, 540, COLORREF3{0, 0, 0});
    CDrawContext dc(image);
    ShowFrameMirrored(dc, *fb, kView);

    int nWrong = 0;
    for (int y = kView.top; y < kView.bottom; ++y) {
        for (int x = kView.left; x < kView.right; ++x) {
            int64_t col = -1;
            int64_t row = -1;
            ASSERT_TRUE(ViewPointToFramePixel(kView, FrameSize{c.W, c.H}, POINT{x, y}, &col, &row));
            const COLORREF3 shown = image.GetPixel(x, y);
            const int64_t p = shown.b | (shown.g << 8) | (int64_t{shown.r} << 16);
            nWrong += (p != row * c.W + col) ? 1 : 0;
        }
    }
    EXPECT_EQ(nWrong, 0);
}

INSTANTIATE_TEST_SUITE_P(DepthTip, ViewMappingTest,
                         ::testing::Values(ShapeCase{640, 480}, ShapeCase{320, 240},
                                           ShapeCase{641, 479}, ShapeCase{1280, 720},
                                           ShapeCase{7, 5}, ShapeCase{1, 1}, ShapeCase{1000, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.W) + "x" +
                                    std::to_string(info.param.H);
                         });

TEST(DepthTip, NothingIsMappedOfAFrameTheDisplayDoesNotShow) {
    const FrameSize kUnshown[] = {{0, 480},    {640, 0},     {-640, 480},  {640, -480},
                                  {1280, 721}, {INT_MAX, 1}, {1, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const FrameSize& f : kUnshown) {
        int64_t col = 0;
        int64_t row = 0;
        EXPECT_FALSE(ViewPointToFramePixel(kView, f, POINT{X0 + 5, Y0 + 5}, &col, &row))
            << f.width << " x " << f.height;
    }
    // An empty or inverted view has no pixels.
    int64_t col = 0;
    int64_t row = 0;
    EXPECT_FALSE(ViewPointToFramePixel(RECT{10, 10, 10, 20}, FrameSize{640, 480}, POINT{10, 15},
                                       &col, &row));
    EXPECT_FALSE(
        ViewPointToFramePixel(RECT{10, 10, 5, 20}, FrameSize{640, 480}, POINT{7, 15}, &col, &row));
}

// Where the view is 640 wide and the frame too, the tip and a segmentation click read the same
// sample: the two ways into the mirrored view agree.
TEST(DepthTip, ReadsTheSampleASegmentationClickPicks) {
    std::vector<uint16_t> small = CodedImage(320, 240);
    const CSmallImageCopy copy = CopyOf(small, 320, 240, FrameSize{640, 480});
    FrameBufferPtr src = AllocFrameBuffer();
    FrameBufferPtr dst = AllocFrameBuffer();
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    PeakInfo peak{};
    for (int vy = 1; vy < 480; vy += 37) {
        for (int vx = 1; vx < 640; vx += 29) {
            ViewOptions view;
            view.m_bShowSegment = 1;
            PickState pick;
            pick.m_ptSelect = POINT{vx, vy};
            pick.m_bPickPending = 1;
            const ColorizeResult r = ColorizeDepth(*src, *dst, peak, small.data(), 320, 240, 0,
                                                   view, DepthTable{}, pick);
            ASSERT_TRUE(r.bSegmentDepthPicked);
            const DepthTip tip =
                DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + vx, Y0 + vy}, false);
            ASSERT_TRUE(tip.bDepth);
            EXPECT_EQ(tip.depth, pick.m_nSegmentDepth) << "view " << vx << ", " << vy;
        }
    }
}

// ---- the text ----------------------------------------------------------------------------

TEST(DepthTip, ZeroIsNoMeasurement) {
    std::vector<uint16_t> small = CodedImage(320, 240);
    small[size_t(10) * 320 + 314] = 0;
    small[0] = 65535;
    const CSmallImageCopy copy = CopyOf(small, 320, 240, FrameSize{640, 480});
    DepthTip tip = DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + 10, Y0 + 20}, false);
    ASSERT_TRUE(tip.bDepth);
    EXPECT_EQ(tip.depth, 0);
    EXPECT_STREQ(tip.text, "x:314, y:10  no measurement");
    // The view shows far samples as white; the tip still says how far.
    tip = DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + 639, Y0}, false);
    EXPECT_STREQ(tip.text, "x:0, y:0  65535 mm");
}

TEST(DepthTip, ADisconnectedCameraIsSaidInsideTheViewOnly) {
    const std::vector<uint16_t> small = CodedImage(320, 240);
    const CSmallImageCopy copy = CopyOf(small, 320, 240, FrameSize{640, 480});
    DepthTip tip = DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + 5, Y0 + 5}, true);
    EXPECT_TRUE(tip.bShow);
    EXPECT_FALSE(tip.bDepth);
    EXPECT_STREQ(tip.text, "camera disconnected");
    tip = DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 - 1, Y0 + 5}, true);
    EXPECT_FALSE(tip.bShow);
    // Also before any frame: the view then says so too.
    CSmallImageCopy empty;
    ASSERT_TRUE(empty.Allocate());
    tip = DepthTipAt(empty, FrameSize{640, 480}, kView, POINT{X0 + 5, Y0 + 5}, true);
    EXPECT_STREQ(tip.text, "camera disconnected");
}

TEST(DepthTip, NoTipBeforeAnyFrameOrWithoutTheMemoryForACopy) {
    CSmallImageCopy notMade;
    const std::vector<uint16_t> small = CodedImage(320, 240);
    notMade.Take(small.data(), 320, 240, FrameSize{640, 480});  // nowhere to copy to
    EXPECT_FALSE(notMade.HasImage());
    EXPECT_FALSE(
        DepthTipAt(notMade, FrameSize{640, 480}, kView, POINT{X0 + 5, Y0 + 5}, false).bShow);

    CSmallImageCopy made;
    ASSERT_TRUE(made.Allocate());
    EXPECT_FALSE(made.HasImage());
    EXPECT_FALSE(DepthTipAt(made, FrameSize{640, 480}, kView, POINT{X0 + 5, Y0 + 5}, false).bShow);
}

// ---- frames of other shapes ---------------------------------------------------------------

TEST(DepthTip, AfterAResolutionChangeTheTipFollowsTheNewFrame) {
    const std::vector<uint16_t> small = CodedImage(320, 240);
    CSmallImageCopy copy;
    ASSERT_TRUE(copy.Allocate());
    copy.Take(small.data(), 320, 240, FrameSize{640, 480});
    // Until the first QVGA frame the view still shows the VGA one, and so does the tip.
    DepthTip tip = DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + 2, Y0 + 3}, false);
    EXPECT_EQ(tip.x, 318);
    EXPECT_EQ(tip.y, 1);

    // QVGA: a 320 x 240 frame, one pixel per sample, each shown as 2 x 2 view pixels.
    copy.Take(small.data(), 320, 240, FrameSize{320, 240});
    EXPECT_EQ(copy.Scale(), 1);
    tip = DepthTipAt(copy, FrameSize{320, 240}, kView, POINT{X0 + 2, Y0 + 3}, false);
    EXPECT_EQ(tip.x, 318);
    EXPECT_EQ(tip.y, 1);
    tip = DepthTipAt(copy, FrameSize{320, 240}, kView, POINT{X0 + 639, Y0 + 479}, false);
    EXPECT_EQ(tip.x, 0);
    EXPECT_EQ(tip.y, 239);
    EXPECT_EQ(tip.depth, Code(0, 239));

    // A view showing another frame than the copy's (a frame without a small image changed the
    // display buffer's size) has no tip: the copy does not describe what is shown.
    EXPECT_FALSE(DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + 2, Y0 + 3}, false).bShow);
}

TEST(DepthTip, FramePixelsPastTheLastBlockShowNoSample) {
    // 641 wide: blocks of 2 cover columns 0..639; the view's left edge shows column 640.
    std::vector<uint16_t> small = CodedImage(320, 240);
    CSmallImageCopy copy = CopyOf(small, 320, 240, FrameSize{641, 480});
    EXPECT_FALSE(DepthTipAt(copy, FrameSize{641, 480}, kView, POINT{X0, Y0 + 5}, false).bShow);
    EXPECT_TRUE(DepthTipAt(copy, FrameSize{641, 480}, kView, POINT{X0 + 639, Y0 + 5}, false).bShow);

    // A small image shorter than the frame: rows past it show nothing of it.
    const std::vector<uint16_t> shortImage = CodedImage(320, 100);
    copy = CopyOf(shortImage, 320, 100, FrameSize{640, 480});
    EXPECT_EQ(copy.Rows(), 100);
    DepthTip tip = DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + 5, Y0 + 199}, false);
    EXPECT_TRUE(tip.bShow);
    EXPECT_EQ(tip.y, 99);
    EXPECT_FALSE(
        DepthTipAt(copy, FrameSize{640, 480}, kView, POINT{X0 + 5, Y0 + 200}, false).bShow);
}

// ---- the copy, whatever the library claims -------------------------------------------------

struct TakeCase {
    const char* name;
    int sw, sh;       // as claimed
    FrameSize frame;  // the display buffer's size
    size_t nBacked;   // samples really behind the pointer: exactly what may be read
    bool bTaken;
    int nWidth, nRows, nScale;
};

// Every backing holds exactly the samples the copy may read, so AddressSanitizer catches a
// read past them.
const TakeCase kTakeCases[] = {
    {"Vga", 320, 240, {640, 480}, 320 * 240, true, 320, 240, 2},
    {"Qvga", 320, 240, {320, 240}, 320 * 240, true, 320, 240, 1},
    {"LargestFrameOnePixelPerSample", 1280, 720, {1280, 720}, 1280 * 720, true, 1280, 720, 1},
    {"ClaimTallerThanTheFrameShows", 320, 1000000, {640, 480}, 320 * 240, true, 320, 240, 2},
    {"ClaimOfEndlessRows", 1, INT_MAX, {640, 480}, 1, true, 1, 1, 640},
    {"OneFrameRowOfTheWholeArea", 2, 3, {921600, 1}, 2, true, 2, 1, 460800},
    {"WiderThanTheFrame", INT_MAX, 1, {640, 480}, 0, false, 0, 0, 0},
    {"WiderByOne", 641, 1, {640, 480}, 0, false, 0, 0, 0},
    {"NoWidth", 0, 240, {640, 480}, 0, false, 0, 0, 0},
    {"NegativeWidth", -320, 240, {640, 480}, 0, false, 0, 0, 0},
    {"NegativeHeight", 320, -240, {640, 480}, 0, false, 0, 0, 0},
    {"MostNegative", INT_MIN, INT_MIN, {640, 480}, 0, false, 0, 0, 0},
    {"TopDownFrame", 320, 240, {640, -480}, 0, false, 0, 0, 0},
    {"FrameLargerThanABuffer", 320, 240, {1280, 721}, 0, false, 0, 0, 0},
    {"FrameOfOverflowingSize", 320, 240, {INT_MAX, INT_MAX}, 0, false, 0, 0, 0},
};

class TakeTest : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeTest, CopiesWhatTheFrameShowsAndNoMore) {
    const TakeCase& c = GetParam();
    std::vector<uint16_t> backing(c.nBacked);
    for (size_t i = 0; i < backing.size(); ++i) {
        backing[i] = static_cast<uint16_t>(7 + i);
    }
    uint16_t one = 1;  // behind a claim that must not be read at all: reading more overruns it
    CSmallImageCopy copy;
    ASSERT_TRUE(copy.Allocate());
    copy.Take(backing.empty() ? &one : backing.data(), c.sw, c.sh, c.frame);
    ASSERT_EQ(copy.HasImage(), c.bTaken);
    if (!c.bTaken) {
        return;
    }
    EXPECT_EQ(copy.Width(), c.nWidth);
    EXPECT_EQ(copy.Rows(), c.nRows);
    EXPECT_EQ(copy.Scale(), c.nScale);
    EXPECT_EQ(copy.Frame().width, c.frame.width);
    EXPECT_EQ(copy.Frame().height, c.frame.height);
    uint16_t v = 0;
    const int64_t last = int64_t{c.nWidth} * c.nRows - 1;
    ASSERT_TRUE(copy.At(last % c.nWidth, last / c.nWidth, &v));
    EXPECT_EQ(v, static_cast<uint16_t>(7 + last));
    EXPECT_FALSE(copy.At(c.nWidth, 0, &v));
    EXPECT_FALSE(copy.At(0, c.nRows, &v));
    EXPECT_FALSE(copy.At(-1, 0, &v));
    EXPECT_FALSE(copy.At(0, -1, &v));
}

INSTANTIATE_TEST_SUITE_P(SmallImageCopy, TakeTest, ::testing::ValuesIn(kTakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmallImageCopy, OutlivesTheLibrarysImage) {
    std::vector<uint16_t> library = CodedImage(320, 240);
    CSmallImageCopy copy;
    ASSERT_TRUE(copy.Allocate());
    copy.Take(library.data(), 320, 240, FrameSize{640, 480});
    // After the frame the library reuses (or frees) its image.
    std::fill(library.begin(), library.end(), uint16_t{0});
    library.clear();
    library.shrink_to_fit();
    uint16_t v = 0;
    ASSERT_TRUE(copy.At(319, 239, &v));
    EXPECT_EQ(v, Code(319, 239));
}

TEST(SmallImageCopy, AFrameTheColouringCannotUseKeepsTheLastCopy) {
    const std::vector<uint16_t> first = CodedImage(320, 240);
    CSmallImageCopy copy;
    ASSERT_TRUE(copy.Allocate());
    copy.Take(first.data(), 320, 240, FrameSize{640, 480});
    // No small image, a claim the colouring refuses, a frame the display cannot show.
    copy.Take(nullptr, 320, 240, FrameSize{640, 480});
    const std::vector<uint16_t> other(320 * 240, 9);
    copy.Take(other.data(), 0, 240, FrameSize{640, 480});
    copy.Take(other.data(), 320, 240, FrameSize{640, -480});
    uint16_t v = 0;
    ASSERT_TRUE(copy.At(5, 6, &v));
    EXPECT_EQ(v, Code(5, 6));
    EXPECT_EQ(copy.Frame().width, 640);
    // The next good frame replaces it.
    copy.Take(other.data(), 320, 240, FrameSize{640, 480});
    ASSERT_TRUE(copy.At(5, 6, &v));
    EXPECT_EQ(v, 9);
}

}  // namespace
