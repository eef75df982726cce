/*
 * Checks CDrawContext and ShowFrameMirrored pixel by pixel against results the tests work out for
 * themselves. A drawing test paints a CClientImage in kBack, draws on it through a CDrawContext,
 * reads the pixels back and, in many cases, compares TakeDirtyRect with the area drawn. Stretch
 * tests take their source from IndexedFrame, where a pixel's colour is its own index, so
 * IndexShown tells which source pixel landed where. Fill, outline and line tests draw in kInk and
 * compare PixelsOf with the expected points. TakeDirtyRect also empties the recorded area, so it
 * must be called after the drawing it is to report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "camera/Records.h"
#include "pipeline/Display.h"
#include "platform/DrawContext.h"
#include "tests/support/ImageProbe.h"
#include "tests/support/KernelForms.h"

namespace {

// No channel value occurs twice in these two colours, so swapped bytes show up. kBack is not black
// either, so an untouched pixel cannot pass for an outside read, which gives {0, 0, 0}.
constexpr COLORREF3 kBack{10, 20, 30};
constexpr COLORREF3 kInk{200, 100, 50};

bool AllBackground(const CClientImage& img) {
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            if (!Same(img.GetPixel(x, y), kBack)) {
                return false;
            }
        }
    }
    return true;
}

// Every pixel holds its own linear index p = row * W + col as blue + 256 green + 65536 red,
// so a shown pixel tells exactly which memory pixel it came from.
FrameBufferPtr IndexedFrame(int w, int h) {
    // The caller must keep w * h * 3 within the pixel area, which 1280 x 720 fills exactly. A
    // failed allocation is handed on as null for the caller to assert on.
    FrameBufferPtr fb = AllocFrameBuffer();
    if (fb == nullptr) {
        return fb;
    }
    fb->header.biWidth = w;
    fb->header.biHeight = h;
    for (int p = 0; p < w * h; ++p) {
        // Pixel 70000 is stored as blue 112, green 17, red 1, and 112 + 17 * 256 + 65536 gives
        // 70000 again. Three bytes hold indices below 2^24, far above the largest one used here,
        // 921599.
        fb->pixels[3 * p] = uint8_t(p);
        fb->pixels[3 * p + 1] = uint8_t(p >> 8);
        fb->pixels[3 * p + 2] = uint8_t(p >> 16);
    }
    return fb;
}

// Undoes the packing of IndexedFrame. The result is an index only where a frame pixel was shown:
// kBack decodes to a number as well.
int IndexShown(const CClientImage& img, int x, int y) {
    const COLORREF3 c = img.GetPixel(x, y);
    return c.b | (c.g << 8) | (c.r << 16);
}

TEST(ClientImageTest, OutsideReadsBlackAndWritesNothing) {
    CClientImage img(4, 3, kBack);
    // Columns 0 to 3 and rows 0 to 2 exist, so (4, 0) and (0, 3) are one step too far. The
    // INT_MIN, INT_MAX pair would overflow a byte offset worked out before the range check.
    img.SetPixel(-1, 0, kInk);
    img.SetPixel(4, 0, kInk);
    img.SetPixel(0, 3, kInk);
    img.SetPixel(INT_MIN, INT_MAX, kInk);
    EXPECT_TRUE(AllBackground(img));
    EXPECT_TRUE(Same(img.GetPixel(4, 0), COLORREF3{0, 0, 0}));
    EXPECT_TRUE(Same(img.GetPixel(0, -1), COLORREF3{0, 0, 0}));
    img.SetPixel(3, 2, kInk);
    EXPECT_TRUE(Same(img.GetPixel(3, 2), kInk));
    // Blue, green, red byte order.
    const uint8_t* last = img.Data() + 2 * img.Stride() + 9;
    // Row 2 starts 2 * Stride() bytes in and column 3 lies 9 bytes further, so these are the bytes
    // of pixel (3, 2) set above.
    EXPECT_EQ(last[0], kInk.b);
    EXPECT_EQ(last[1], kInk.g);
    EXPECT_EQ(last[2], kInk.r);
}

struct StretchCase {
    int srcW, srcH;
    RECT dst;
};

// Shows case sc with kernels (the dispatch's when null) and checks every pixel of the image.
void ExpectMirrored(const StretchCase& sc, const StretchKernels* kernels) {
    // Adds the case to each failure message, since StretchChoiceTest sends the whole table through
    // here in one test.
    SCOPED_TRACE(testing::Message() << sc.srcW << "x" << sc.srcH << " into " << sc.dst.left << ","
                                    << sc.dst.top << "," << sc.dst.right << "," << sc.dst.bottom);
    FrameBufferPtr fb = IndexedFrame(sc.srcW, sc.srcH);
    ASSERT_NE(fb, nullptr);
    // A 640 x 480 target leaves part of this image uncovered, where stray writes would show. The
    // larger targets run past its edges and exercise the clipping instead.
    CClientImage img(700, 520, kBack);
    CDrawContext dc(img);
    if (kernels != nullptr) {
        ShowFrameMirrored(dc, *fb, sc.dst, *kernels);
    } else {
        ShowFrameMirrored(dc, *fb, sc.dst);
    }
    const int dw = sc.dst.right - sc.dst.left;
    const int dh = sc.dst.bottom - sc.dst.top;
    // Mismatches are counted and reported once; a check per pixel could print 364000 failures for
    // one broken kernel.
    int wrong = 0;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const bool inside =
                x >= sc.dst.left && x < sc.dst.right && y >= sc.dst.top && y < sc.dst.bottom;
            if (!inside) {
                wrong += Same(img.GetPixel(x, y), kBack) ? 0 : 1;
                continue;
            }
            const int vx = x - sc.dst.left, vy = y - sc.dst.top;
            // The view runs left to right while source columns run right to left. For 97 x 13 into
            // 640 x 480, vx 0 gives column 96 and vx 639 gives 639 * 97 / 640 = 96, so column 0;
            // vy 479 gives row 12. Both offsets are at least 0 here, so the division rounds down,
            // and an empty target never gets this far to divide by zero.
            const int row = vy * sc.srcH / dh;
            const int col = sc.srcW - 1 - vx * sc.srcW / dw;
            if (IndexShown(img, x, y) != row * sc.srcW + col) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The recorded area must be the target cut to the image: {0, -240, 1280, 480} is expected back
    // as {0, 0, 700, 480}.
    const RECT dirty = dc.TakeDirtyRect();
    EXPECT_EQ(dirty.left, std::max<LONG>(sc.dst.left, 0));
    EXPECT_EQ(dirty.top, std::max<LONG>(sc.dst.top, 0));
    EXPECT_EQ(dirty.right, std::min<LONG>(sc.dst.right, img.Width()));
    EXPECT_EQ(dirty.bottom, std::min<LONG>(sc.dst.bottom, img.Height()));
}

// Covers one to one, doubling, shrinking and a ratio that is no whole number (97 to 640).
// StretchTest runs each entry as a test of its own; StretchChoiceTest runs them all with the
// kernels it chose.
const StretchCase kStretchCases[] = {
    StretchCase{640, 480, {0, 0, 640, 480}}, StretchCase{640, 480, {12, 30, 652, 510}},
    StretchCase{320, 240, {12, 30, 652, 510}}, StretchCase{1280, 720, {0, 0, 640, 480}},
    StretchCase{97, 13, {5, 5, 645, 485}}, StretchCase{640, 480, {3, 4, 323, 244}},
    // Source pixels read backwards up to the very end of the buffer, one to one and doubled.
    StretchCase{1280, 720, {0, -240, 1280, 480}}, StretchCase{1280, 720, {0, -920, 2560, 520}},
    // Doubling that starts on the second of a pair.
    StretchCase{320, 240, {-1, 0, 639, 480}}};

class StretchTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchTest, EveryViewPixelShowsTheMirroredSourcePixel) {
    ExpectMirrored(GetParam(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchTest, ::testing::ValuesIn(kStretchCases));

class StretchChoiceTest : public testing::TestWithParam<SimdLevel> {};

// Each level's forms made to win the timing in turn (every form still runs on the timing
// frame): the choice takes them where they exist, the plain forms elsewhere, and every view
// shown with what it took has each pixel from its mirrored source pixel.
TEST_P(StretchChoiceTest, TheFormsThatWinAreTakenAndShowTheMirroredSource) {
    const SimdLevel winner = GetParam();
    const CpuFeatures& cpu = ProcessCpu();
    if (!cpu.Runs(winner)) {
        // Skipping keeps the suite usable on processors without the wider levels, where the forms
        // under test could not be executed.
        GTEST_SKIP() << "this processor (or ZOLV_SIMD) does not run " << SimdLevelName(winner);
    }
    CWinnerTimer timer(winner, true);
    const KernelChoice<StretchKernels> choice = ChooseStretchKernels(cpu, std::nullopt, timer);
    EXPECT_EQ(choice.way, ChoiceWay::kTimed);
    EXPECT_LE(timer.WidestAsked(), cpu.level);
    for (int i = 0; i < kStretchKernelCount; ++i) {
        const auto kernel = static_cast<StretchKernel>(i);
        // A level need not have its own form of every kernel, so the expected level is worked out
        // kernel by kernel and one choice may mix levels.
        const SimdLevel want = WinnerOrPlain(StretchKernelsWrittenFor(winner), winner, kernel, cpu,
                                             &SameStretchKernel);
        // The reported level and the kernel itself are checked separately, because a right label
        // on a wrong function would otherwise go unnoticed.
        EXPECT_EQ(choice.levels[i], want) << StretchKernelName(kernel);
        EXPECT_TRUE(SameStretchKernel(choice.kernels, StretchKernelsWrittenFor(want), kernel))
            << StretchKernelName(kernel);
    }
    for (const StretchCase& sc : kStretchCases) {
        ExpectMirrored(sc, &choice.kernels);
    }
}

INSTANTIATE_TEST_SUITE_P(Winners, StretchChoiceTest,
                         testing::Values(SimdLevel::kScalar, SimdLevel::kSse, SimdLevel::kAvx2,
                                         SimdLevel::kAvx512),
                         [](const testing::TestParamInfo<SimdLevel>& info) {
                             // The string becomes part of the test's name, so SimdLevelName must
                             // give a different name for each level, made only of characters
                             // GoogleTest accepts there.
                             return std::string(SimdLevelName(info.param));
                         });

TEST(StretchAnchorTest, MemoryRowZeroAtTopAndColumnZeroAtTheRightEdge) {
    for (const int w : {640, 320}) {
        const int h = w * 3 / 4;
        FrameBufferPtr fb = IndexedFrame(w, h);
        ASSERT_NE(fb, nullptr);
        CClientImage img(640, 480, kBack);
        CDrawContext dc(img);
        ShowFrameMirrored(dc, *fb, RECT{0, 0, 640, 480});
        // The four corners pin the orientation: the source is mirrored left to right but not
        // flipped top to bottom. With w = 640, the top left shows 639, the top right 0, the bottom
        // right 479 * 640 and the bottom left the last index, 307199.
        EXPECT_EQ(IndexShown(img, 0, 0), w - 1) << w;
        EXPECT_EQ(IndexShown(img, 639, 0), 0) << w;
        EXPECT_EQ(IndexShown(img, 639, 479), (h - 1) * w) << w;
        EXPECT_EQ(IndexShown(img, 0, 479), h * w - 1) << w;
        if (w == 320) {
            // Each source pixel covers a 2 x 2 block of the view.
            EXPECT_EQ(IndexShown(img, 2, 2), w + w - 2);
            EXPECT_EQ(IndexShown(img, 3, 3), w + w - 2);
        }
    }
}

TEST(StretchClipTest, TargetPartlyOutsideTheImageDrawsOnlyTheVisiblePart) {
    FrameBufferPtr fb = IndexedFrame(640, 480);
    ASSERT_NE(fb, nullptr);
    CClientImage img(100, 80, kBack);
    CDrawContext dc(img);
    const RECT dst{-300, -200, 340, 280};
    ShowFrameMirrored(dc, *fb, dst);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{99, 79}, std::pair{50, 33}}) {
        // The target is as large as the source, so only shift and mirroring count. Pixel (50, 33)
        // is view (350, 233) and must show 233 * 640 + 639 - 350 = 149409.
        const int vx = x - dst.left, vy = y - dst.top;
        EXPECT_EQ(IndexShown(img, x, y), vy * 640 + 639 - vx) << x << "," << y;
    }
    const RECT dirty = dc.TakeDirtyRect();
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.top, 0);
    EXPECT_EQ(dirty.right, 100);
    EXPECT_EQ(dirty.bottom, 80);
}

TEST(StretchClipTest, HugeTargetCoordinatesDoNotOverflow) {
    FrameBufferPtr fb = IndexedFrame(640, 480);
    ASSERT_NE(fb, nullptr);
    CClientImage img(64, 48, kBack);
    CDrawContext dc(img);
    // The target's width and height, 2^32 - 1, do not fit 32 bits, and neither do the products
    // with the source size, so the scaling has to be done in a wider type.
    ShowFrameMirrored(dc, *fb, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    // Client (0, 0) is view (2^31, 2^31) of a 2^32 - 1 wide target: row 240, column 319.
    EXPECT_EQ(IndexShown(img, 0, 0), 240 * 640 + 319);
    ShowFrameMirrored(dc, *fb, RECT{INT_MAX - 5, 0, INT_MAX, 10});  // wholly outside
    ShowFrameMirrored(dc, *fb, RECT{10, 10, 5, 20});                // inverted
    // Still the pixel of the first call: neither the outside nor the inverted target may change
    // it.
    EXPECT_EQ(IndexShown(img, 0, 0), 240 * 640 + 319);
}

struct BadHeader {
    int32_t w, h;
    uint16_t bits;
};

class StretchBadHeaderTest : public ::testing::TestWithParam<BadHeader> {};

TEST_P(StretchBadHeaderTest, DrawsNothing) {
    const BadHeader bh = GetParam();
    FrameBufferPtr fb = IndexedFrame(640, 480);
    ASSERT_NE(fb, nullptr);
    // The header is spoilt only after a valid frame was built, so the pixels are in order and the
    // header alone must cause the refusal.
    fb->header.biWidth = bh.w;
    fb->header.biHeight = bh.h;
    fb->header.biBitCount = bh.bits;
    CClientImage img(640, 480, kBack);
    CDrawContext dc(img);
    ShowFrameMirrored(dc, *fb, RECT{0, 0, 640, 480});
    EXPECT_TRUE(AllBackground(img));
    const RECT dirty = dc.TakeDirtyRect();
    // An empty recorded area shows that the refused call did not report a change either.
    EXPECT_LE(dirty.right, dirty.left);
}

// 1281 x 720 is one column more than the pixel area holds. 65536 x 65536 is 2^32, which becomes 0
// in 32 bits and would slip through a size check done there. The last two have a good size but not
// 24 bits.
INSTANTIATE_TEST_SUITE_P(Headers, StretchBadHeaderTest,
                         ::testing::Values(BadHeader{0, 480, 24}, BadHeader{640, 0, 24},
                                           BadHeader{-640, 480, 24}, BadHeader{640, -480, 24},
                                           BadHeader{1281, 720, 24}, BadHeader{INT_MAX, 1, 24},
                                           BadHeader{65536, 65536, 24},
                                           BadHeader{INT_MAX, INT_MAX, 24}, BadHeader{640, 480, 32},
                                           BadHeader{640, 480, 8}));

// A plain TEST may share the name StretchTest, because the parameterized tests are registered
// under the prefix Sizes/. This image shows the whole frame, so source index 921599, bytes 2764797
// to 2764799, is really read.
TEST(StretchTest, LargestImageReadsItsLastPixelWithoutOverrun) {
    // 1280 x 720 fills the pixel area to its last byte; a shown column 0 of the last row
    // must come from exactly there.
    FrameBufferPtr fb = IndexedFrame(1280, 720);
    ASSERT_NE(fb, nullptr);
    CClientImage img(1280, 720, kBack);
    CDrawContext dc(img);
    ShowFrameMirrored(dc, *fb, RECT{0, 0, 1280, 720});
    EXPECT_EQ(IndexShown(img, 0, 719), 720 * 1280 - 1);
    EXPECT_EQ(IndexShown(img, 1279, 719), 719 * 1280);
}

TEST(FillRectTest, IncludesLeftTopExcludesRightBottom) {
    CClientImage img(20, 20, kBack);
    CDrawContext dc(img);
    dc.FillRect(RECT{2, 3, 5, 7}, kInk);
    PixelSet want;
    for (int y = 3; y < 7; ++y) {
        for (int x = 2; x < 5; ++x) {
            want.insert({x, y});
        }
    }
    EXPECT_EQ(PixelsOf(img, kInk), want);
    const RECT dirty = dc.TakeDirtyRect();
    EXPECT_EQ(dirty.left, 2);
    EXPECT_EQ(dirty.top, 3);
    EXPECT_EQ(dirty.right, 5);
    EXPECT_EQ(dirty.bottom, 7);
    // Nothing was drawn since the first call, so the second must find the recorded area emptied.
    const RECT again = dc.TakeDirtyRect();
    EXPECT_LE(again.right, again.left);
}

TEST(FillRectTest, ClipsWildRectanglesAndIgnoresEmptyOnes) {
    CClientImage img(8, 6, kBack);
    CDrawContext dc(img);
    dc.FillRect(RECT{5, 5, 5, 9}, kInk);              // zero width
    dc.FillRect(RECT{6, 2, 3, 4}, kInk);              // inverted
    dc.FillRect(RECT{INT_MAX, 0, INT_MIN, 6}, kInk);  // inverted, extreme
    // The right edge is exclusive, so a rectangle ending at 0 does not touch column 0.
    dc.FillRect(RECT{-100, -100, 0, 100}, kInk);      // left of the image
    EXPECT_TRUE(AllBackground(img));
    // Right minus left is too large for 32 bits here, so the edges must be clipped before a width
    // is taken. All 8 * 6 = 48 pixels are then filled.
    dc.FillRect(RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kInk);
    EXPECT_EQ(PixelsOf(img, kInk).size(), 48u);
    const RECT dirty = dc.TakeDirtyRect();
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.top, 0);
    EXPECT_EQ(dirty.right, 8);
    EXPECT_EQ(dirty.bottom, 6);
}

TEST(FrameRectTest, OutlineLiesInsideTheRectangle) {
    CClientImage img(20, 20, kBack);
    CDrawContext dc(img);
    // With exclusive edges, right 7 and bottom 9 put the far sides on column 6 and row 8.
    dc.FrameRect(RECT{2, 3, 7, 9}, kInk);
    PixelSet want;
    for (int x = 2; x < 7; ++x) {
        want.insert({x, 3});
        want.insert({x, 8});
    }
    for (int y = 3; y < 9; ++y) {
        want.insert({2, y});
        want.insert({6, y});
    }
    EXPECT_EQ(PixelsOf(img, kInk), want);
}

TEST(FrameRectTest, DegenerateAndClippedOutlines) {
    CClientImage img(10, 10, kBack);
    CDrawContext dc(img);
    // In a 1 x 1 rectangle all four sides fall on the same pixel. The image is not cleared between
    // the calls, so (4, 4) stays in the later expectations.
    dc.FrameRect(RECT{4, 4, 5, 5}, kInk);
    EXPECT_EQ(PixelsOf(img, kInk), (PixelSet{{4, 4}}));
    dc.FrameRect(RECT{3, 3, 3, 8}, kInk);  // empty
    EXPECT_EQ(PixelsOf(img, kInk).size(), 1u);
    // Only the left edge of this one is inside.
    dc.FrameRect(RECT{9, -5, INT_MAX, INT_MAX}, kInk);
    PixelSet want{{4, 4}};
    for (int y = 0; y < 10; ++y) {
        want.insert({9, y});
    }
    EXPECT_EQ(PixelsOf(img, kInk), want);
}

struct LineCase {
    int width;
    POINT from, to;
    PixelSet want;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsExactlyTheseInsidePixels) {
    const LineCase lc = GetParam();
    CClientImage img(12, 12, kBack);
    CDrawContext dc(img);
    dc.SelectPen(CDrawContext::Pen{lc.width, kInk});
    dc.MoveTo(lc.from.x, lc.from.y);
    dc.LineTo(lc.to.x, lc.to.y);
    EXPECT_EQ(PixelsOf(img, kInk), lc.want);
}

// Both end points are drawn, unlike with GDI's LineTo, and reversing a line leaves its pixels the
// same. From (0, 0) to (4, 2) the exact heights 0.5 and 1.5 at x = 1 and 3 go to rows 1 and 2. The
// width 2 line at (0, 0) loses its extra row and column to the image edge.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(LineCase{1, {2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
                      LineCase{1, {6, 5}, {2, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
                      LineCase{1, {3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
                      LineCase{1, {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
                      LineCase{1, {0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
                      LineCase{1, {7, 7}, {7, 7}, {{7, 7}}},
                      // Width 2: each point also covers the row above and the column to the left.
                      LineCase{2,
                               {3, 5},
                               {5, 5},
                               {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
                      LineCase{2, {0, 0}, {0, 1}, {{0, 0}, {0, 1}}},
                      // Clipped at the right edge.
                      LineCase{1, {9, 2}, {14, 2}, {{9, 2}, {10, 2}, {11, 2}}}));

TEST(LineTest, CurrentPositionFollowsTheLineAndPensSwap) {
    CClientImage img(12, 12, kBack);
    CDrawContext dc(img);
    const CDrawContext::Pen red{2, COLORREF3{255, 0, 0}};
    const CDrawContext::Pen first = dc.SelectPen(red);
    const CDrawContext::Pen back = dc.SelectPen(CDrawContext::Pen{1, kInk});
    // SelectPen returns the pen it replaces, so the second call must hand back red and the first
    // the initial pen, of width 1.
    EXPECT_EQ(back.width, 2);
    EXPECT_TRUE(Same(back.color, red.color));
    EXPECT_EQ(first.width, 1);
    dc.MoveTo(1, 1);
    dc.LineTo(3, 1);
    dc.LineTo(3, 3);  // continues from (3, 1)
    EXPECT_EQ(PixelsOf(img, kInk), (PixelSet{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}));
}

TEST(LineTest, ExtremeEndPointsStayInsideTheImage) {
    CClientImage img(16, 16, kBack);
    CDrawContext dc(img);
    // The end points lie 2^32 - 1 apart, more than 32 bits can hold with a sign, and the pen's
    // width added to INT_MAX would overflow as well.
    dc.SelectPen(CDrawContext::Pen{INT_MAX, kInk});
    dc.MoveTo(INT_MIN, INT_MIN);
    dc.LineTo(INT_MAX, INT_MAX);
    dc.MoveTo(INT_MAX, INT_MIN);
    dc.LineTo(INT_MIN, INT_MAX);
    dc.MoveTo(INT_MAX, INT_MAX);
    dc.LineTo(INT_MAX, INT_MAX);
    // Both diagonals pass through the image; a 64-pixel pen covers all of it.
    EXPECT_EQ(PixelsOf(img, kInk).size(), 256u);
    // A thin pen on a fresh image shows that clipping keeps the line in its exact row, which the
    // wide pen above cannot show.
    CClientImage small(16, 16, kBack);
    CDrawContext dc2(small);
    dc2.SelectPen(CDrawContext::Pen{1, kInk});
    dc2.MoveTo(INT_MIN, 5);
    dc2.LineTo(INT_MAX, 5);
    PixelSet row;
    for (int x = 0; x < 16; ++x) {
        row.insert({x, 5});
    }
    EXPECT_EQ(PixelsOf(small, kInk), row);
}

TEST(DirtyRectTest, UnionOfDrawingClippedToTheImage) {
    CClientImage img(50, 40, kBack);
    CDrawContext dc(img);
    dc.FillRect(RECT{10, 10, 12, 12}, kInk);
    dc.FrameRect(RECT{30, 5, 60, 8}, kInk);
    dc.SelectPen(CDrawContext::Pen{1, kInk});
    dc.MoveTo(20, 30);
    dc.LineTo(20, 35);
    const RECT dirty = dc.TakeDirtyRect();
    // The fill gives left 10, the outline gives top 5 and a right edge cut from 60 to 50, and the
    // line's last row 35 gives the exclusive bottom 36.
    EXPECT_EQ(dirty.left, 10);
    EXPECT_EQ(dirty.top, 5);
    EXPECT_EQ(dirty.right, 50);
    EXPECT_EQ(dirty.bottom, 36);
    dc.FillRect(RECT{100, 100, 120, 120}, kInk);  // outside: nothing drawn
    const RECT none = dc.TakeDirtyRect();
    EXPECT_LE(none.right, none.left);
}

}  // namespace
