/*
 * Checks how a depth frame is coloured into a 24-bit picture: the header, the blocks of the normal
 * and segmentation views, the raw view, the picked depth, and sizes larger than the buffers. The
 * fixtures hold a source, a destination filled with a known pattern and the state that the
 * colouring reads and changes; a test sets these, runs the routine and compares pixels with the
 * palette, grey, white or the pattern. ReferenceColorize states the same rules pixel by pixel, and
 * ExpectSameAsReference feeds it and the fast routine the same random data. The last suite repeats
 * that comparison with kernels picked by a steered timing. A snapshot must be taken after the
 * destination is filled and before the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "camera/Records.h"
#include "pipeline/Colorize.h"
#include "pipeline/DepthPalette.h"
#include "pipeline/simd/ColourDispatch.h"
#include "tests/support/KernelForms.h"

namespace {

using Pixel = std::array<int, 3>;  // blue, green, red

// Counts the whole 24-bit pixels that fit in a buffer. It is signed and 64 bits wide so that
// positions computed from widths near INT_MAX can be compared with it without overflow.
constexpr int64_t kAreaPixels = static_cast<int64_t>(kFramePixelBytes / 3);
constexpr Pixel kWhitePx{255, 255, 255};

Pixel PixelAt(const FrameBuffer& fb, int64_t p) {
    return Pixel{fb.pixels[3 * p], fb.pixels[3 * p + 1], fb.pixels[3 * p + 2]};
}

// Does not check d, so a caller must keep it from 0 to kDepthPaletteSize - 1.
Pixel PaletteAt(int d) {
    const PaletteEntry& e = DepthPalette[d];
    return Pixel{e.blue, e.green, e.red};
}

// Keeps the low byte, so a table index above 255 wraps: 300 becomes grey 44.
Pixel GreyPx(int k) {
    const int g = k & 0xFF;
    return Pixel{g, g, g};
}

void SetSize(FrameBuffer& fb, int32_t width, int32_t height) {
    fb.header.biWidth = width;
    fb.header.biHeight = height;
}

// Here p counts 16-bit samples, not 24-bit pixels, so sample p lies at byte 2 * p. The copy also
// avoids any demand on alignment.
void Put16(FrameBuffer& fb, int64_t p, uint16_t d) {
    std::memcpy(fb.pixels + 2 * p, &d, sizeof d);
}

// Fills a buffer's pixels with a pattern in which no pixel is white or grey, so a pixel that
// kept its old value is told apart from one that was written.
void FillPattern(FrameBuffer& fb, uint8_t seed) {
    // Neighbouring bytes differ by 7 modulo 256, so the three channels of a pixel are never equal:
    // with seed 3 the first pixel is 3, 10, 17.
    for (size_t i = 0; i < kFramePixelBytes; ++i) {
        fb.pixels[i] = static_cast<uint8_t>(i * 7 + seed);
    }
}

// What the colouring reads and writes: the view options, the depth table and the pick.
struct ColourState {
    // Plain values held together, so that copying the struct gives a second run the same start
    // without the two sharing a pick.
    ViewOptions view;
    DepthTable table;
    PickState pick;
};

ColorizeResult Colorize(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                        const uint16_t* small, int sw, int sh, int rgb, ColourState& st) {
    return ColorizeDepth(src, dst, peak, small, sw, sh, rgb, st.view, st.table, st.pick);
}

// The colouring done one pixel at a time, straight from the rules, with every write checked
// against the pixel area. Slow; the fast routine must give the same bytes.
void ReferenceColorize(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                       const uint16_t* small, int sw, int sh, int rgb, ColourState& st,
                       ColorizeResult& result) {
    result = ColorizeResult{};
    // The header is written ahead of every check, so even a frame that cannot be coloured gets its
    // size and the 24 bits.
    std::memcpy(&dst.header, &src.header, 40);
    dst.header.biBitCount = 24;
    if (small == nullptr) {
        return;
    }
    const int64_t W = src.header.biWidth;
    // These early returns skip the last line of the function, so the pixels stay and a pending
    // pick remains pending.
    if (sw <= 0 || sh <= 0 || W <= 0) {
        return;
    }
    // The side of the square block that one small pixel covers. The division rounds down: 643 /
    // 320 gives 2 and leaves three columns over, and 319 / 320 gives 0, which means there is
    // nothing to draw.
    const int64_t s = W / sw;
    if (s == 0) {
        return;
    }
    // Drops a pixel whose last byte would lie past the area, whatever position the loops arrive
    // at.
    auto put = [&](int64_t p, const Pixel& c) {
        if (3 * p + 2 < static_cast<int64_t>(kFramePixelBytes)) {
            for (int i = 0; i < 3; ++i) {
                dst.pixels[3 * p + i] = static_cast<uint8_t>(c[i]);
            }
        }
    };
    // The point (0, 0) stands for no selection, so the segmentation view falls back to the normal
    // or the raw view until another point is chosen.
    const bool bSegment =
        st.view.m_bShowSegment != 0 && !(st.pick.m_ptSelect.x == 0 && st.pick.m_ptSelect.y == 0);
    if (bSegment && st.pick.m_bPickPending != 0) {
        const int64_t row = st.pick.m_ptSelect.y / s;
        // The column is mirrored. With a small width of 320 and blocks of 2, x 10 gives 319 - 5 =
        // 314.
        const int64_t col = sw - 1 - st.pick.m_ptSelect.x / s;
        // The sample must lie in the small image and its block must start inside the pixel area,
        // so a depth that is not shown cannot be picked.
        if (row >= 0 && row < sh && col >= 0 && col < sw && row * s < kAreaPixels &&
            (row * W + col) * s < kAreaPixels) {
            // Stored before the colouring below, so the frame that carries the pick is already
            // divided by the new depth.
            st.pick.m_nSegmentDepth = small[row * sw + col];
            result.bSegmentDepthPicked = true;
            std::snprintf(result.segmentText, sizeof result.segmentText, "%d",
                          st.pick.m_nSegmentDepth);
        }
    }
    // Segmentation takes precedence over the raw view when both are switched on.
    if (bSegment || st.view.m_bShowRaw == 0) {
        for (int64_t y = 0; y < sh && y * s < kAreaPixels; ++y) {
            for (int64_t x = 0; x < sw; ++x) {
                // The top left pixel of the block. For small pixel (5, 7), a width of 640 and
                // blocks of 2 it is (7 * 640 + 5) * 2 = 8970, which is row 14, column 10.
                const int64_t first = (y * W + x) * s;
                if (first >= kAreaPixels) {
                    break;
                }
                const int v = small[y * sw + x];
                Pixel c = kWhitePx;
                // A depth equal to the threshold stays white. The measured range of 1 to 7999
                // applies in both views, so a high threshold does not bring in 8000 and beyond.
                if (v >= 1 && v <= 7999 && (!bSegment || v < st.pick.m_nSegmentDepth)) {
                    c = PaletteAt(v);
                }
                // Cuts the block where the area ends, in the middle of a row if need be.
                for (int64_t i = 0; i < s && first + W * i < kAreaPixels; ++i) {
                    for (int64_t j = 0; j < s && first + W * i + j < kAreaPixels; ++j) {
                        put(first + W * i + j, c);
                    }
                }
            }
        }
    } else {
        // The sign is kept, so a height of zero or below gives no rows at all.
        const int64_t H = src.header.biHeight;
        for (int64_t y = 0; y < H; ++y) {
            for (int64_t x = 0; x < W; ++x) {
                const int64_t p = y * W + x;
                if (p >= kAreaPixels) {
                    break;
                }
                const int b = src.pixels[p];
                int k = b;
                int d = 0;
                // Type 0 reads two bytes per pixel, low byte first, and its upper ten bits give
                // the table index, 0 to 1023. Any other type reads one byte per pixel and uses it
                // as the index.
                if (st.table.m_nZdType == 0) {
                    d = src.pixels[2 * p] | (src.pixels[2 * p + 1] << 8);
                    k = d >> 6;
                }
                // Indices 0 and 1 are white whatever the table holds for them. The range is
                // checked ahead of the grey and the colour, so it applies to both.
                if (k < 2 || st.table.m_zdTable[k] > st.view.m_nDepthRange) {
                    put(p, kWhitePx);
                } else if (rgb == 0) {
                    // Grey is decided before the table count is looked at, so without colour no
                    // pixel keeps its old value.
                    put(p, GreyPx(k));
                } else if (st.table.m_nZdType == 0) {
                    // In colour a 16-bit sample is itself the palette index; the table served just
                    // to check the range. A sample past the palette is white.
                    put(p, d < kDepthPaletteSize ? PaletteAt(d) : kWhitePx);
                } else if (k >= st.table.m_nZdType) {
                    // keeps the previous frame's pixel
                } else if (static_cast<float>(st.table.m_zdTable[k]) - peak.center[0].z > 800.0f) {
                    put(p, kWhitePx);
                } else {
                    // The table can hold depths outside the palette, negative ones included, and
                    // these turn white too.
                    const int t = st.table.m_zdTable[k];
                    put(p, t >= 0 && t < kDepthPaletteSize ? PaletteAt(t) : kWhitePx);
                }
            }
        }
    }
    // Reached in every view once the sizes are usable, so a pick is used up even if no depth was
    // looked up for it.
    st.pick.m_bPickPending = 0;
}

class ColorizeTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests that set no size count on the new buffer's header being 640 pixels wide.
        src = AllocFrameBuffer();
        dst = AllocFrameBuffer();
        // A fatal failure in SetUp keeps the test's body from running, so the bodies use both
        // buffers without checking them.
        ASSERT_NE(src, nullptr);
        ASSERT_NE(dst, nullptr);
        FillPattern(*dst, 3);
        Snapshot();
    }

    // Before() and PixelsUnchanged() compare with the last snapshot, so a test that refills dst
    // has to take a new one before it runs the colouring.
    void Snapshot() { before.assign(dst->pixels, dst->pixels + kFramePixelBytes); }
    Pixel Before(int64_t p) const {
        return Pixel{before[3 * p], before[3 * p + 1], before[3 * p + 2]};
    }
    bool PixelsUnchanged() const {
        return std::memcmp(before.data(), dst->pixels, kFramePixelBytes) == 0;
    }

    // Works on the fixture's own state and dst, so a second Run in the same test starts from the
    // pick and the pixels the first one left.
    ColorizeResult Run(const uint16_t* small, int sw, int sh, int rgb = 1) {
        return Colorize(*src, *dst, peak, small, sw, sh, rgb, state);
    }
    ColorizeResult Run(const std::vector<uint16_t>& small, int sw, int sh, int rgb = 1) {
        return Run(small.data(), sw, sh, rgb);
    }

    // Every pixel of the s x s block of small pixel (x, y) in a W-wide image.
    void ExpectBlock(int x, int y, int s, int W, const Pixel& c) const {
        for (int i = 0; i < s; ++i) {
            for (int j = 0; j < s; ++j) {
                // Widened before the multiplication by the width, so the position is computed in
                // 64 bits.
                const int64_t p = int64_t{y * s + i} * W + x * s + j;
                // Stops at the first wrong pixel of the block and reports its place; the test that
                // called goes on with its next check.
                ASSERT_EQ(PixelAt(*dst, p), c)
                    << "small (" << x << ", " << y << ") i " << i << " j " << j;
            }
        }
    }

    FrameBufferPtr src;
    FrameBufferPtr dst;
    ColourState state;
    // Zeroed, so the first centre lies at depth 0 unless a test sets it.
    PeakInfo peak{};
    std::vector<uint8_t> before;
};

// ---- header ----

TEST_F(ColorizeTest, HeaderIsCopiedWithTwentyFourBitsPerPixel) {
    // Nearly every field gets a value of its own, so one that is dropped, swapped or recomputed
    // from the size shows up.
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 640;
    h.biHeight = 480;
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = 7;
    h.biSizeImage = 12345;
    h.biXPelsPerMeter = -9;
    h.biYPelsPerMeter = 11;
    h.biClrUsed = 13;
    h.biClrImportant = 17;
    src->header = h;
    const std::vector<uint16_t> small(320 * 240, 1000);
    for (const uint16_t* p : {static_cast<const uint16_t*>(nullptr), small.data()}) {
        // Cleared in each round, so the second comparison cannot pass on what the first run wrote.
        dst->header = BITMAPINFOHEADER{};
        Run(p, 320, 240);
        BITMAPINFOHEADER want = h;
        want.biBitCount = 24;
        EXPECT_EQ(std::memcmp(&dst->header, &want, sizeof want), 0)
            << (p ? "with" : "without") << " a small image";
    }
}

// ---- missing or unusable small image ----

struct NoImageCase {
    const char* name;
    bool bNullImage;
    int32_t width;  // source header
    int sw;
    int sh;
};

void PrintTo(const NoImageCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case runs in all three views, since the refusal must not depend on the view.
class NoImageTest : public ColorizeTest, public testing::WithParamInterface<NoImageCase> {};

TEST_P(NoImageTest, KeepsPixelsAndPendingPickInEveryView) {
    const NoImageCase& c = GetParam();
    const std::vector<uint16_t> small(320 * 240, 1200);
    for (int view = 0; view < 3; ++view) {
        SCOPED_TRACE(view);
        SetSize(*src, c.width, 480);
        // Round 0 is the normal view, round 1 segmentation and round 2 raw.
        state.view.m_bShowSegment = view == 1;
        state.view.m_bShowRaw = view == 2;
        state.pick.m_ptSelect = POINT{10, 20};
        state.pick.m_bPickPending = 1;
        // A value that occurs nowhere in the small image, so a lookup by mistake would change it.
        state.pick.m_nSegmentDepth = 777;
        const ColorizeResult r = Run(c.bNullImage ? nullptr : small.data(), c.sw, c.sh);
        // The raw view takes no colours from the small image, yet an unusable one stops it as
        // well.
        EXPECT_TRUE(PixelsUnchanged());
        // The pick stays pending, so the next frame with a usable small image can still answer it.
        EXPECT_EQ(state.pick.m_bPickPending, 1);
        EXPECT_EQ(state.pick.m_nSegmentDepth, 777);
        EXPECT_FALSE(r.bSegmentDepthPicked);
        EXPECT_EQ(dst->header.biWidth, c.width);  // the header is still copied
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colorize, NoImageTest,
    testing::Values(NoImageCase{"Null", true, 640, 320, 240},
                    NoImageCase{"ZeroWidth", false, 640, 0, 240},
                    NoImageCase{"ZeroHeight", false, 640, 320, 0},
                    NoImageCase{"NegativeWidth", false, 640, -320, 240},
                    NoImageCase{"NegativeHeight", false, 640, 320, -240},
                    NoImageCase{"SourceNarrowerThanSmall", false, 319, 320, 240},
                    NoImageCase{"ZeroSourceWidth", false, 0, 320, 240},
                    NoImageCase{"NegativeSourceWidth", false, -640, 320, 240},
                    NoImageCase{"MostNegativeSourceWidth", false, INT_MIN, 1, 240}),
    [](const testing::TestParamInfo<NoImageCase>& info) { return info.param.name; });

// ---- normal view ----

TEST_F(ColorizeTest, NormalViewColoursMeasuredDepthsAndWhitensTheRest) {
    const int sw = 320, sh = 240;
    std::vector<uint16_t> small(sw * sh);
    for (size_t i = 0; i < small.size(); ++i) {
        // 37 shares no factor with 9000 and there are 76800 samples, so each value from 0 to 8999
        // occurs, beyond the measured range as well as within it.
        small[i] = static_cast<uint16_t>((i * 37) % 9000);
    }
    // Edges of the measured range at fixed places.
    small[0] = 0;
    small[1] = 1;
    small[2] = 7999;
    small[3] = 8000;
    small[sw * sh - 1] = 65535;
    small[sw * 7 + 5] = 1500;
    state.pick.m_nSegmentDepth = 100;  // ignored outside the segmentation view
    Run(small, sw, sh);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            const int v = small[y * sw + x];
            // Blocks are 640 / 320 = 2 pixels wide and high.
            ExpectBlock(x, y, 2, 640, v >= 1 && v <= 7999 ? PaletteAt(v) : kWhitePx);
        }
    }
    EXPECT_EQ(PixelAt(*dst, 0), kWhitePx);
    // Small pixel n of the first row starts at picture pixel 2 * n, so pixels 2, 4 and 6 show
    // samples 1, 2 and 3.
    EXPECT_EQ(PixelAt(*dst, 2), PaletteAt(1));
    EXPECT_EQ(PixelAt(*dst, 4), PaletteAt(7999));
    EXPECT_EQ(PixelAt(*dst, 6), kWhitePx);
    EXPECT_EQ(PixelAt(*dst, 640 * 14 + 10), PaletteAt(1500));
    // Nothing past the 640 x 480 image is touched.
    for (int64_t p = 640 * 480; p < kAreaPixels; ++p) {
        ASSERT_EQ(PixelAt(*dst, p), Before(p)) << p;
    }
}

TEST_F(ColorizeTest, ColumnsPastTheBlocksOfAnUnevenWidthKeepTheirPixels) {
    // 643 / 320 gives blocks of 2: columns 640..642 of every row are not part of any block.
    SetSize(*src, 643, 480);
    const std::vector<uint16_t> small(320 * 240, 2000);
    Run(small, 320, 240);
    for (int row = 0; row < 480; ++row) {
        for (int col = 0; col < 643; ++col) {
            // Rows are 643 pixels apart although the blocks fill 640, so a routine that stepped by
            // the blocks' width would slant the picture.
            const int64_t p = int64_t{row} * 643 + col;
            ASSERT_EQ(PixelAt(*dst, p), col < 640 ? PaletteAt(2000) : Before(p))
                << "row " << row << " col " << col;
        }
    }
    EXPECT_EQ(PixelAt(*dst, 643 * 480), Before(643 * 480));
}

TEST_F(ColorizeTest, SmallImageOfFullSizeFillsOnePixelPerSample) {
    SetSize(*src, 320, 240);
    std::vector<uint16_t> small(320 * 240);
    for (size_t i = 0; i < small.size(); ++i) {
        // Runs up to 8199, so the samples from 8000 on test the white case in blocks of one pixel
        // too.
        small[i] = static_cast<uint16_t>(i % 8200);
    }
    Run(small, 320, 240);
    for (int64_t p = 0; p < 320 * 240; ++p) {
        const int v = small[p];
        ASSERT_EQ(PixelAt(*dst, p), v >= 1 && v <= 7999 ? PaletteAt(v) : kWhitePx) << p;
    }
    EXPECT_EQ(PixelAt(*dst, 320 * 240), Before(320 * 240));
}

// ---- segmentation view ----

TEST_F(ColorizeTest, SegmentationColoursOnlyWhatIsNearerThanTheThreshold) {
    state.view.m_bShowSegment = 1;
    state.pick.m_ptSelect = POINT{100, 100};
    state.pick.m_nSegmentDepth = 1000;
    const std::vector<uint16_t> small = [] {
        // The background of 5000 lies behind the threshold; the four samples set after it are just
        // below the threshold, on it, the nearest measured depth and no measurement.
        std::vector<uint16_t> v(320 * 240, 5000);
        v[0] = 999;
        v[1] = 1000;
        v[2] = 1;
        v[3] = 0;
        return v;
    }();
    const ColorizeResult r = Run(small, 320, 240);
    EXPECT_FALSE(r.bSegmentDepthPicked);
    // Without a pending pick the threshold must be left alone, even though a point is selected.
    EXPECT_EQ(state.pick.m_nSegmentDepth, 1000);
    ExpectBlock(0, 0, 2, 640, PaletteAt(999));
    ExpectBlock(1, 0, 2, 640, kWhitePx);
    ExpectBlock(2, 0, 2, 640, PaletteAt(1));
    ExpectBlock(3, 0, 2, 640, kWhitePx);
    ExpectBlock(4, 0, 2, 640, kWhitePx);  // 5000: behind the threshold
}

struct ThresholdCase {
    int threshold;
    int v;
    bool bColoured;
};

class SegmentThresholdTest : public ColorizeTest,
                             public testing::WithParamInterface<ThresholdCase> {};

TEST_P(SegmentThresholdTest, ColouredOnlyWhenMeasuredAndNearer) {
    const ThresholdCase& c = GetParam();
    state.view.m_bShowSegment = 1;
    // The row is 0 but the column is not; both have to be 0 for the point to mean no selection.
    state.pick.m_ptSelect = POINT{3, 0};
    state.pick.m_nSegmentDepth = c.threshold;
    const std::vector<uint16_t> small(320 * 240, static_cast<uint16_t>(c.v));
    Run(small, 320, 240);
    ExpectBlock(0, 0, 2, 640, c.bColoured ? PaletteAt(c.v) : kWhitePx);
    // The last block of the picture as well, so that a routine handling the end of a row apart
    // from the rest is covered.
    ExpectBlock(319, 239, 2, 640, c.bColoured ? PaletteAt(c.v) : kWhitePx);
}

// A sample is coloured when it is from 1 to 7999 and below the threshold. So 8000 stays white
// under a threshold of 9000, and 65535 under INT_MAX, while a threshold of 0 or less leaves
// nothing to colour.
INSTANTIATE_TEST_SUITE_P(
    Colorize, SegmentThresholdTest,
    testing::Values(ThresholdCase{0, 1, false},  // start: all white
                    ThresholdCase{2, 1, true}, ThresholdCase{1, 1, false},
                    ThresholdCase{-5, 1, false}, ThresholdCase{9000, 7999, true},
                    ThresholdCase{9000, 8000, false}, ThresholdCase{65535, 0, false},
                    ThresholdCase{INT_MAX, 65535, false}, ThresholdCase{4000, 3999, true},
                    ThresholdCase{4000, 4000, false}));

TEST_F(ColorizeTest, ClickAtTenTwentyPicksSmallRowTenColumn314AndUsesItAtOnce) {
    state.view.m_bShowSegment = 1;
    // Blocks of 2 put y 20 in small row 10, and x 10 in column 319 - 5 = 314, since the column is
    // mirrored.
    state.pick.m_ptSelect = POINT{10, 20};
    state.pick.m_bPickPending = 1;
    // The old threshold of 50 would leave 1233 and 999 white, so their colours below prove that
    // the new depth was in use within the same frame.
    state.pick.m_nSegmentDepth = 50;
    std::vector<uint16_t> small(320 * 240, 3000);
    small[10 * 320 + 314] = 1234;
    small[10 * 320 + 315] = 1233;  // nearer than the picked depth
    small[10 * 320 + 5] = 999;     // unmirrored column: must not be picked
    const ColorizeResult r = Run(small, 320, 240);
    EXPECT_EQ(state.pick.m_nSegmentDepth, 1234);
    EXPECT_EQ(state.pick.m_bPickPending, 0);
    EXPECT_TRUE(r.bSegmentDepthPicked);
    EXPECT_STREQ(r.segmentText, "1234");
    ExpectBlock(314, 10, 2, 640, kWhitePx);  // not nearer than itself
    ExpectBlock(315, 10, 2, 640, PaletteAt(1233));
    ExpectBlock(5, 10, 2, 640, PaletteAt(999));
    ExpectBlock(0, 0, 2, 640, kWhitePx);

    // The pick is used up: the next frame keeps the depth although the small image changed.
    small[10 * 320 + 314] = 4321;
    const ColorizeResult next = Run(small, 320, 240);
    EXPECT_FALSE(next.bSegmentDepthPicked);
    EXPECT_EQ(state.pick.m_nSegmentDepth, 1234);
}

TEST_F(ColorizeTest, PickedDepthTextIsTheSignedDecimalOfTheSample) {
    state.view.m_bShowSegment = 1;
    state.pick.m_ptSelect = POINT{639, 479};
    for (uint16_t v : {uint16_t{0}, uint16_t{7}, uint16_t{65535}}) {
        // Set again in each round, because the run before it has used the pick up.
        state.pick.m_bPickPending = 1;
        std::vector<uint16_t> small(320 * 240, 1);
        small[239 * 320 + 0] = v;  // x 639 mirrors to column 0
        const ColorizeResult r = Run(small, 320, 240);
        EXPECT_TRUE(r.bSegmentDepthPicked);
        // 65535 must arrive as a positive number and not as -1.
        EXPECT_EQ(state.pick.m_nSegmentDepth, v);
        EXPECT_EQ(std::string(r.segmentText), std::to_string(v));
    }
}

TEST_F(ColorizeTest, SelectedPointAtOriginMeansNoSegmentation) {
    state.view.m_bShowSegment = 1;
    state.pick.m_ptSelect = POINT{0, 0};
    state.pick.m_nSegmentDepth = 0;
    state.pick.m_bPickPending = 1;
    const std::vector<uint16_t> small(320 * 240, 4000);
    const ColorizeResult r = Run(small, 320, 240);
    ExpectBlock(0, 0, 2, 640, PaletteAt(4000));  // normal view, though the threshold is 0
    EXPECT_FALSE(r.bSegmentDepthPicked);
    // The pick is used up although the selection counts as none and no depth was read.
    EXPECT_EQ(state.pick.m_bPickPending, 0);
    EXPECT_EQ(state.pick.m_nSegmentDepth, 0);
}

TEST_F(ColorizeTest, PendingPickIsConsumedWithoutLookupOutsideTheSegmentationView) {
    std::vector<uint16_t> small(320 * 240, 4000);
    for (int raw = 0; raw < 2; ++raw) {
        // Round 0 is the normal view and round 1 the raw view; both have to drop the pick without
        // touching the depth.
        state.view.m_bShowRaw = raw;
        state.view.m_bShowSegment = 0;
        state.pick.m_ptSelect = POINT{10, 20};
        state.pick.m_bPickPending = 1;
        state.pick.m_nSegmentDepth = 321;
        const ColorizeResult r = Run(small, 320, 240);
        EXPECT_EQ(state.pick.m_bPickPending, 0) << "raw " << raw;
        EXPECT_EQ(state.pick.m_nSegmentDepth, 321) << "raw " << raw;
        EXPECT_FALSE(r.bSegmentDepthPicked) << "raw " << raw;
    }
}

struct PickCase {
    const char* name;
    int32_t width;  // source header; small image 320 x 240
    POINT pt;
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class PickOutsideTest : public ColorizeTest, public testing::WithParamInterface<PickCase> {};

TEST_P(PickOutsideTest, NoLookupPickConsumedThresholdKept) {
    const PickCase& c = GetParam();
    SetSize(*src, c.width, 720);
    state.view.m_bShowSegment = 1;
    state.pick.m_ptSelect = c.pt;
    state.pick.m_bPickPending = 1;
    state.pick.m_nSegmentDepth = 2500;
    // 2000 is nearer than the kept 2500, so colour in the picture shows that the old threshold
    // still applies.
    const std::vector<uint16_t> small(320 * 240, 2000);
    const ColorizeResult r = Run(small, 320, 240);
    EXPECT_FALSE(r.bSegmentDepthPicked);
    EXPECT_EQ(state.pick.m_nSegmentDepth, 2500);
    EXPECT_EQ(state.pick.m_bPickPending, 0);
    EXPECT_EQ(PixelAt(*dst, 0), PaletteAt(2000));  // coloured with the kept threshold
}

// With blocks of 2, y 480 gives row 240, one past the last, and x -1000 gives 319 + 500 = 819. The
// point above the image is at -2 because division rounds toward zero: -2 gives row -1, while -1
// would still give row 0.
INSTANTIATE_TEST_SUITE_P(
    Colorize, PickOutsideTest,
    testing::Values(PickCase{"BelowTheImage", 640, POINT{10, 480}},
                    PickCase{"AboveTheImage", 640, POINT{10, -2}},
                    PickCase{"RightOfTheImage", 640, POINT{640, 20}},  // column -1
                    PickCase{"FarLeft", 640, POINT{-1000, 20}},        // column 819
                    PickCase{"MostNegativeX", 640, POINT{INT_MIN, 5}},
                    PickCase{"MostPositiveX", 640, POINT{INT_MAX, 5}},
                    PickCase{"MostNegativeY", 640, POINT{5, INT_MIN}},
                    PickCase{"MostPositiveY", 640, POINT{5, INT_MAX}},
                    // 1280 / 320 gives blocks of 4: small row 200 starts at pixel row 800,
                    // past the 720 rows the pixel area holds, so it is never shown.
                    PickCase{"BlockPastThePixelArea", 1280, POINT{4, 800}}),
    [](const testing::TestParamInfo<PickCase>& info) { return info.param.name; });

// ---- raw view ----

class RawViewTest : public ColorizeTest {
protected:
    void SetUp() override {
        // The base class allocates the buffers and takes the snapshot, so it comes first.
        ColorizeTest::SetUp();
        state.view.m_bShowRaw = 1;
        state.view.m_nDepthRange = 2000;
        for (int k = 0; k < kZdTableSize; ++k) {
            // The depth grows by 5 per index and an entry equal to the range still counts as
            // inside: index 300 gives 500 + 1500 = 2000, the last one not beyond it.
            state.table.m_zdTable[k] = 500 + 5 * k;  // 2..299 are within range
        }
    }
    std::vector<uint16_t> small = std::vector<uint16_t>(320 * 240, 1000);
};

TEST_F(RawViewTest, SixteenBitSamplesColouredBySampleAndClassedByTable) {
    state.table.m_nZdType = 0;
    SetSize(*src, 640, 480);
    // d >> 6 gives the table index: 127 -> 1 (white), 128 -> 2, 19199 -> 299 (1995 mm, in
    // range), 19200 -> 300 (2000 mm, in range), 19264 -> 301 (2005 mm, beyond).
    state.table.m_zdTable[300] = 2000;
    state.table.m_zdTable[301] = 2005;
    // Pairs on either side of each limit: table index 1 and 2, the last palette entry and the
    // first value past it, and the range of 2000.
    const uint16_t samples[] = {0, 127, 128, 1500, 16383, 16384, 19199, 19200, 19264, 65535};
    for (size_t i = 0; i < std::size(samples); ++i) {
        Put16(*src, static_cast<int64_t>(i), samples[i]);
    }
    for (int rgb = 1; rgb >= 0; --rgb) {
        SCOPED_TRACE(rgb);
        Run(small, 320, 240, rgb);
        // Restates the rule from the sample alone, so the same list of samples serves with colour
        // and without.
        const auto colour = [&](uint16_t d) {
            const int k = d >> 6;
            if (k < 2 || state.table.m_zdTable[k] > 2000) {
                return kWhitePx;
            }
            if (rgb == 0) {
                return GreyPx(k);
            }
            return d < 16384 ? PaletteAt(d) : kWhitePx;
        };
        for (size_t i = 0; i < std::size(samples); ++i) {
            EXPECT_EQ(PixelAt(*dst, static_cast<int64_t>(i)), colour(samples[i]))
                << "sample " << samples[i];
        }
        EXPECT_EQ(PixelAt(*dst, 2), rgb ? PaletteAt(128) : GreyPx(2));
        // Sample 19200 has index 300, whose depth is in range, so it is the palette's end that
        // turns it white in colour; in grey the index wraps to 44.
        EXPECT_EQ(PixelAt(*dst, 7), rgb ? kWhitePx : GreyPx(300 & 0xFF));  // 16384 and up
        EXPECT_EQ(PixelAt(*dst, 9), kWhitePx);                             // table beyond range
        // Samples below 128 are white; the zero-filled rest of the source too.
        EXPECT_EQ(PixelAt(*dst, 640 * 480 - 1), kWhitePx);
        // The first pixel after the picture keeps the pattern.
        EXPECT_EQ(PixelAt(*dst, 640 * 480), Before(640 * 480));
    }
}

TEST_F(RawViewTest, TwoHundredFiftySixEntryTableLooksUpEveryByteFromTwo) {
    state.table.m_nZdType = 256;
    // The largest depth a byte can reach here is 500 + 5 * 255 = 1775, so the range hides nothing.
    state.view.m_nDepthRange = 100000;
    // With the centre at 2000 no entry lies 800 behind it, so the background rule stays out of
    // this test.
    peak.center[0].z = 2000.0f;
    // As wide as the small image, which gives blocks of 1. The raw view does not draw blocks but
    // still needs a size that is not 0.
    SetSize(*src, 320, 240);
    for (int b = 0; b < 256; ++b) {
        src->pixels[b] = static_cast<uint8_t>(b);
    }
    Run(small, 320, 240, 1);
    EXPECT_EQ(PixelAt(*dst, 0), kWhitePx);
    EXPECT_EQ(PixelAt(*dst, 1), kWhitePx);
    for (int b = 2; b < 256; ++b) {
        ASSERT_EQ(PixelAt(*dst, b), PaletteAt(500 + 5 * b)) << b;
    }
}

TEST_F(RawViewTest, EntriesPastTheTableCountKeepTheirPixelsOnlyInColour) {
    state.table.m_nZdType = 100;
    SetSize(*src, 320, 240);
    for (int b = 0; b < 256; ++b) {
        src->pixels[b] = static_cast<uint8_t>(b);
    }
    state.table.m_zdTable[150] = 9999;  // beyond the range: white either way
    peak.center[0].z = 2000.0f;         // nothing is background
    for (int rgb = 1; rgb >= 0; --rgb) {
        SCOPED_TRACE(rgb);
        // Refilled with another seed and then snapshotted for each round, so that a kept pixel is
        // compared with this round's pattern.
        FillPattern(*dst, static_cast<uint8_t>(50 + rgb));
        Snapshot();
        Run(small, 320, 240, rgb);
        for (int b = 2; b < 256; ++b) {
            // From index 100 on the outcome depends on the colour switch: grey is still written,
            // but in colour the old pixel stays.
            Pixel want = rgb == 0 ? GreyPx(b) : b < 100 ? PaletteAt(500 + 5 * b) : Before(b);
            // The range is checked before the table count, so entry 150 turns white even though it
            // lies past the 100 entries in use.
            if (state.table.m_zdTable[b] > 2000) {
                want = kWhitePx;
            }
            ASSERT_EQ(PixelAt(*dst, b), want) << b;
        }
        // Neighbours of kept pixels are written in full, and kept pixels are not spilled on.
        EXPECT_EQ(PixelAt(*dst, 99), rgb ? PaletteAt(995) : GreyPx(99));
        EXPECT_EQ(PixelAt(*dst, 100), rgb ? Before(100) : GreyPx(100));
    }
}

TEST_F(RawViewTest, ColourOffGivesGreyForEveryTableType) {
    SetSize(*src, 320, 240);
    // Without colour the number itself does not matter as long as it is not 0, so a negative one
    // and one past the table are tried as well.
    for (int type : {256, 100, 7, -3, 2048}) {
        state.table.m_nZdType = type;
        src->pixels[0] = 77;
        src->pixels[1] = 1;
        Run(small, 320, 240, 0);
        // Entry 77 is 500 + 385 = 885, inside the range of 2000, and the grey is the index, not
        // the depth.
        EXPECT_EQ(PixelAt(*dst, 0), GreyPx(77)) << type;
        EXPECT_EQ(PixelAt(*dst, 1), kWhitePx) << type;
    }
}

struct BackgroundCase {
    const char* name;
    int depth;
    float centreZ;
    bool bWhite;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) {
    *os << c.name;
}

class BackgroundTest : public RawViewTest, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, MoreThan800mmBehindTheFirstCentreIsWhite) {
    const BackgroundCase& c = GetParam();
    state.table.m_nZdType = 256;
    // As large as it can be, so that white can come from the background rule or the palette's end
    // but not from the range.
    state.view.m_nDepthRange = INT_MAX;
    state.table.m_zdTable[40] = c.depth;
    peak.center[0].z = c.centreZ;
    peak.valid[0] = 0;  // read whatever the count said
    SetSize(*src, 320, 240);
    src->pixels[5] = 40;
    Run(small, 320, 240, 1);
    // A depth that is not background can still fall outside the palette, and then it is white for
    // that reason; bWhite in the cases speaks of the background rule alone.
    const bool bInPalette = c.depth >= 0 && c.depth < kDepthPaletteSize;
    EXPECT_EQ(PixelAt(*dst, 5), c.bWhite || !bInPalette ? kWhitePx : PaletteAt(c.depth));
}

// The rule is depth minus centre greater than 800: 1800 - 1000 is not, 1801 - 1000 is, and 1800 -
// 999.5 = 800.5 is. A comparison with NaN is false, and an infinite centre makes the difference
// minus infinity, so neither hides anything.
INSTANTIATE_TEST_SUITE_P(
    Colorize, BackgroundTest,
    testing::Values(
        BackgroundCase{"Exactly800", 1800, 1000.0f, false},
        BackgroundCase{"JustOver800", 1801, 1000.0f, true},
        BackgroundCase{"FractionOver", 1800, 999.5f, true},
        BackgroundCase{"InFront", 500, 1000.0f, false},
        BackgroundCase{"NoObjectAtZero", 801, 0.0f, true},
        // 1100 - (300 - 2^-15) is 800 + 2^-15 exactly, which rounds to 800 in single
        // precision: not behind (in double precision it would be).
        BackgroundCase{"SinglePrecisionRoundsTo800", 1100, std::nextafter(300.0f, 0.0f), false},
        BackgroundCase{"NaNCentreHidesNothing", 5000, std::numeric_limits<float>::quiet_NaN(),
                       false},
        BackgroundCase{"InfiniteCentre", 5000, std::numeric_limits<float>::infinity(), false},
        BackgroundCase{"NegativeTableDepth", -5, 0.0f, false},
        BackgroundCase{"TableDepthPastPalette", 20000, 1e9f, false},
        BackgroundCase{"MostNegativeTableDepth", INT_MIN, 0.0f, false}),
    [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

TEST(BackgroundRuleTest, SingleAndDoublePrecisionDisagreeAtTheBoundary) {
    // Guards the case above: it only means something if the two precisions really differ.
    const float z = std::nextafter(300.0f, 0.0f);
    EXPECT_TRUE(1100.0 - static_cast<double>(z) > 800.0);
    // Between 512 and 1024 single precision has steps of 2^-14. 800 + 2^-15 lies halfway between
    // two of them and is rounded to the even one, which is 800.
    EXPECT_FALSE(1100.0f - z > 800.0f);
}

TEST_F(RawViewTest, WalksTheSourceRowsItsHeaderGives) {
    state.table.m_nZdType = 256;
    peak.center[0].z = 2000.0f;
    // An odd width shows that rows follow one another without padding: pixel (x, y) is byte y * 7
    // + x of the source.
    SetSize(*src, 7, 3);
    for (int p = 0; p < 21; ++p) {
        src->pixels[p] = static_cast<uint8_t>(10 + p);
    }
    src->pixels[21] = 50;  // past 7 x 3: not a pixel of this frame
    // A small image of one pixel, because one of 320 columns would give 7 / 320 = 0 and the frame
    // would be refused before the raw view is reached.
    Run(small, 1, 1, 1);
    for (int p = 0; p < 21; ++p) {
        // Bytes 10 to 30 give depths from 550 to 650, in range and in front of the centre, so each
        // pixel must show its own colour.
        EXPECT_EQ(PixelAt(*dst, p), PaletteAt(500 + 5 * (10 + p))) << p;
    }
    for (int64_t p = 21; p < 100; ++p) {
        EXPECT_EQ(PixelAt(*dst, p), Before(p)) << p;
    }
}

TEST_F(RawViewTest, TopDownOrEmptyHeaderWritesNoPixels) {
    state.table.m_nZdType = 256;
    state.pick.m_bPickPending = 1;
    // A height of zero or below gives no rows, but the frame is not refused: the header is copied
    // and the pick used up.
    for (int32_t h : {0, -480, INT_MIN}) {
        SetSize(*src, 640, h);
        Run(small, 320, 240, 1);
        EXPECT_TRUE(PixelsUnchanged()) << h;
        EXPECT_EQ(dst->header.biHeight, h);
        EXPECT_EQ(state.pick.m_bPickPending, 0);
    }
}

TEST_F(RawViewTest, SourceLargerThanThePixelAreaIsClampedToIt) {
    for (int type : {0, 256}) {
        SCOPED_TRACE(type);
        state.table.m_nZdType = type;
        state.view.m_nDepthRange = INT_MAX;
        for (int64_t p = 0; p < static_cast<int64_t>(kFramePixelBytes) / 2; ++p) {
            Put16(*src, p, 1000);  // bytes 0xE8 0x03: index 232 or 15
        }
        // The claimed width alone exceeds the area, so the run has to end within the first row.
        SetSize(*src, INT_MAX, INT_MAX);
        Run(small, 320, 240, 0);
        const Pixel grey = GreyPx(type == 0 ? 1000 >> 6 : 0xE8);
        EXPECT_EQ(PixelAt(*dst, 0), grey);
        // With one byte per pixel the last pixel has an odd index and so reads the high byte,
        // 0x03.
        EXPECT_EQ(PixelAt(*dst, kAreaPixels - 1), type == 0 ? grey : GreyPx(0x03));
    }
}

// ---- size claims that would run past the pixel area ----

TEST_F(ColorizeTest, BlocksPastTheLastRowOfTheAreaAreCutAndTheirSamplesNotRead) {
    // 1280 / 320 gives blocks of 4; 240 small rows would need 960 pixel rows, the area has
    // 720. Only the 180 small rows that are shown are handed over: reading row 180 would be
    // an over-read that the address sanitizer reports.
    SetSize(*src, 1280, 960);
    std::vector<uint16_t> shown(320 * 180);
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i] = static_cast<uint16_t>(1 + i % 7000);
    }
    Run(shown.data(), 320, 240);
    // Steps of 17 and 13 keep the check short and still reach blocks all over the picture; the
    // last block is checked separately below.
    for (int y = 0; y < 180; y += 17) {
        for (int x = 0; x < 320; x += 13) {
            ExpectBlock(x, y, 4, 1280, PaletteAt(shown[y * 320 + x]));
        }
    }
    // Covers rows 716 to 719 and columns 1276 to 1279, so it ends with the last row that the area
    // holds.
    ExpectBlock(319, 179, 4, 1280, PaletteAt(shown[179 * 320 + 319]));
}

TEST_F(ColorizeTest, HugeClaimedSizesStayInsideTheAreaAndReadOnlyShownSamples) {
    // One sample can be shown: its block starts at pixel 0 and covers the whole area.
    SetSize(*src, INT_MAX, INT_MAX);
    std::vector<uint16_t> one(1, 3000);
    // A single block as wide as the claimed image: its first row is already longer than the area.
    // Reading a second sample would pass the end of the vector.
    Run(one.data(), 1, INT_MAX);
    EXPECT_EQ(PixelAt(*dst, 0), PaletteAt(3000));
    EXPECT_EQ(PixelAt(*dst, kAreaPixels - 1), PaletteAt(3000));

    // Blocks of one pixel: the first row of the claimed image fills the area.
    std::vector<uint16_t> row(static_cast<size_t>(kAreaPixels), 0);
    // Just the last sample is measured, so colour at the end of the area proves that the routine
    // got that far and did not shift anything.
    row.back() = 4000;
    Run(row.data(), INT_MAX, INT_MAX);
    EXPECT_EQ(PixelAt(*dst, 0), kWhitePx);
    EXPECT_EQ(PixelAt(*dst, kAreaPixels - 1), PaletteAt(4000));

    // The same through the segmentation view with a pick on the shown row.
    state.view.m_bShowSegment = 1;
    // The mirrored column is INT_MAX - 1 - (INT_MAX - area) = area - 1, the last sample handed
    // over.
    state.pick.m_ptSelect = POINT{INT_MAX - static_cast<int>(kAreaPixels), 0};  // column area-1
    state.pick.m_bPickPending = 1;
    const ColorizeResult r = Run(row.data(), INT_MAX, INT_MAX);
    EXPECT_TRUE(r.bSegmentDepthPicked);
    EXPECT_EQ(state.pick.m_nSegmentDepth, 4000);
}

// ---- the fast routine against the one-pixel-at-a-time reference ----

struct CompareCase {
    // The fields follow the columns of the table further down. The width and height go into the
    // source's header, while sw and sh describe the small image.
    const char* name;
    int32_t width;
    int32_t height;
    int sw;
    int sh;
    int segment;
    int raw;
    int type;
    int rgb;
    int threshold;
    int pending;
    POINT pt;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

// Colours case c with kernels (the dispatch's when null) and one pixel at a time, and compares.
void ExpectSameAsReference(const CompareCase& c, const ColourKernels* kernels) {
    SCOPED_TRACE(c.name);
    FrameBufferPtr src = AllocFrameBuffer();
    FrameBufferPtr fast = AllocFrameBuffer();
    FrameBufferPtr slow = AllocFrameBuffer();
    ASSERT_TRUE(src && fast && slow);
    // Seeded from the case's name, so a case draws the same data on each run with the same
    // standard library, and a difference can be reproduced.
    std::mt19937 rng(std::hash<std::string>{}(c.name) & 0xFFFFFFFFu);

    // Depths: no measurement, measured, beyond 8 m, and a crowd around the threshold.
    const auto depth = [&]() -> uint16_t {
        const unsigned pick = rng() % 10;
        if (pick == 0) {
            return 0;
        }
        if (pick == 1) {
            return static_cast<uint16_t>(8000 + rng() % 57536);
        }
        if (pick == 2) {
            // Within 3 of the threshold on either side, where a wrong comparison would show. The
            // lower limit of 0 matters for a threshold of 0, since a negative value would wrap to
            // a large depth.
            return static_cast<uint16_t>(
                std::max(0, c.threshold - 3 + static_cast<int>(rng() % 7)));
        }
        return static_cast<uint16_t>(1 + rng() % 7999);
    };
    const int64_t samples = std::max<int64_t>(int64_t{c.sw} * c.sh, 1);
    std::vector<uint16_t> small(static_cast<size_t>(samples));
    for (uint16_t& v : small) {
        v = depth();
    }
    // Raw samples: 16-bit words over the source, spread over table classes and past 16383.
    for (int64_t p = 0; p < static_cast<int64_t>(kFramePixelBytes) / 2; ++p) {
        const unsigned pick = rng() % 8;
        // One sample in eight has table index 0 or 1, one in eight lies past the palette, and the
        // rest are spread over it. The cases with 8-bit samples read the same memory byte by byte.
        const uint16_t d = pick == 0   ? static_cast<uint16_t>(rng() % 128)
                           : pick == 1 ? static_cast<uint16_t>(16384 + rng() % 49152)
                                       : static_cast<uint16_t>(rng() % 16384);
        Put16(*src, p, d);
    }
    SetSize(*src, c.width, c.height);
    FillPattern(*fast, 11);
    // Both destinations start with the same bytes, so pixels that the rules leave alone compare
    // equal and a stray write on either side shows.
    std::memcpy(slow->pixels, fast->pixels, kFramePixelBytes);

    ColourState a;
    a.view.m_bShowSegment = c.segment;
    a.view.m_bShowRaw = c.raw;
    a.table.m_nZdType = c.type;
    a.pick.m_nSegmentDepth = c.threshold;
    a.pick.m_bPickPending = c.pending;
    a.pick.m_ptSelect = c.pt;
    a.view.m_nDepthRange = 3000;
    for (int32_t& t : a.table.m_zdTable) {
        const unsigned pick = rng() % 10;
        // One entry in ten is zero or negative, one lies past the palette's end and one just
        // beyond the range of 3000; the rest are within it.
        t = pick == 0   ? -static_cast<int32_t>(rng() % 100)
            : pick == 1 ? static_cast<int32_t>(16384 + rng() % 1000)
            : pick == 2 ? static_cast<int32_t>(3001 + rng() % 1000)
                        : static_cast<int32_t>(rng() % 3001);
    }
    // Copied before the first run, because that run changes the pick and the reference needs the
    // state as it was.
    ColourState b = a;
    PeakInfo peak{};
    // Puts the background limit at 2000.5, so entries from 2001 to 3000 are in range but hidden
    // and those below are shown: both sides of the rule occur.
    peak.center[0].z = 1200.5f;

    // Both branches fill fast and change a; the first names the kernels to use and the second
    // leaves the choice to the routine.
    const ColorizeResult got =
        kernels != nullptr ? ColorizeDepth(*src, *fast, peak, small.data(), c.sw, c.sh, c.rgb,
                                           a.view, a.table, a.pick, *kernels)
                           : Colorize(*src, *fast, peak, small.data(), c.sw, c.sh, c.rgb, a);
    ColorizeResult want;
    ReferenceColorize(*src, *slow, peak, small.data(), c.sw, c.sh, c.rgb, b, want);

    EXPECT_EQ(std::memcmp(&fast->header, &slow->header, sizeof(BITMAPINFOHEADER)), 0);
    int64_t firstDiff = -1;
    // Finds the first differing byte and reports it once, instead of failing for each byte of a
    // frame.
    for (int64_t i = 0; i < static_cast<int64_t>(kFramePixelBytes); ++i) {
        if (fast->pixels[i] != slow->pixels[i]) {
            firstDiff = i;
            break;
        }
    }
    EXPECT_EQ(firstDiff, -1) << "first differing pixel " << firstDiff / 3;
    EXPECT_EQ(a.pick.m_nSegmentDepth, b.pick.m_nSegmentDepth);
    EXPECT_EQ(a.pick.m_bPickPending, b.pick.m_bPickPending);
    // The text and the flag are compared too, since the caller gets them apart from the picture.
    EXPECT_EQ(got.bSegmentDepthPicked, want.bSegmentDepthPicked);
    EXPECT_STREQ(got.segmentText, want.segmentText);
}

// Odd widths, odd counts and tiny pictures leave a remainder after any whole group of pixels a
// kernel takes at once. SegmentPickOutside has blocks of 640 / 100 = 6, so x 620 gives column 99 -
// 103 = -4 and no depth is picked.
const CompareCase kCompareCases[] = {
    //            name           W     H    sw   sh seg raw type rgb thr pend pt
    CompareCase{"Normal", 640, 480, 320, 240, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalOddWidth", 641, 480, 320, 240, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalOneToOne", 320, 240, 320, 240, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalBlocksOf3", 1000, 700, 333, 250, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalBlocksOf4PastArea", 1280, 720, 320, 240, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalTiny", 7, 5, 3, 4, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalLastRowCut", 1279, 720, 2, 1000, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalBlocksOf2RowTail", 700, 500, 333, 250, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalBlocksOf2LastRowCut", 1279, 720, 639, 400, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"NormalBlocksOf2OddSamples", 14, 9, 7, 5, 0, 0, 0, 1, 0, 0, {0, 0}},
    CompareCase{"SegmentNoPick", 640, 480, 320, 240, 1, 0, 0, 1, 1500, 0, {5, 5}},
    CompareCase{"SegmentPick", 640, 480, 320, 240, 1, 1, 0, 1, 1500, 1, {10, 20}},
    CompareCase{"SegmentPickCorner", 640, 480, 320, 240, 1, 0, 0, 1, 0, 1, {639, 479}},
    CompareCase{"SegmentPickOutside", 640, 480, 100, 100, 1, 0, 0, 1, 900, 1, {620, 20}},
    CompareCase{"SegmentBlocksOf3", 1000, 700, 333, 250, 1, 0, 0, 1, 2500, 1, {50, 60}},
    CompareCase{"SegmentAtOriginIsRaw", 640, 480, 320, 240, 1, 1, 256, 1, 0, 1, {0, 0}},
    CompareCase{"Raw16Colour", 640, 480, 320, 240, 0, 1, 0, 1, 0, 0, {0, 0}},
    CompareCase{"Raw16Grey", 640, 480, 320, 240, 0, 1, 0, 0, 0, 1, {3, 3}},
    CompareCase{"Raw16FullArea", 1280, 720, 320, 240, 0, 1, 0, 1, 0, 0, {0, 0}},
    CompareCase{"Raw16ColourOddCount", 643, 7, 320, 240, 0, 1, 0, 1, 0, 0, {0, 0}},
    CompareCase{"Raw16GreyOddCount", 643, 7, 320, 240, 0, 1, 0, 0, 0, 0, {0, 0}},
    CompareCase{"Raw16Tiny", 3, 1, 1, 1, 0, 1, 0, 1, 0, 0, {0, 0}},
    CompareCase{"Raw8Table256", 320, 240, 320, 240, 0, 1, 256, 1, 0, 0, {0, 0}},
    CompareCase{"Raw8OddCount", 643, 7, 320, 240, 0, 1, 256, 1, 0, 0, {0, 0}},
    CompareCase{"Raw8Tiny", 3, 1, 1, 1, 0, 1, 256, 1, 0, 0, {0, 0}},
    CompareCase{"Raw8Table256Grey", 320, 240, 320, 240, 0, 1, 256, 0, 0, 0, {0, 0}},
    CompareCase{"Raw8Count100", 640, 480, 320, 240, 0, 1, 100, 1, 0, 0, {0, 0}},
    CompareCase{"Raw8CountNegative", 640, 480, 320, 240, 0, 1, -4, 1, 0, 0, {0, 0}},
    CompareCase{"Raw8PastArea", 1281, 720, 320, 240, 0, 1, 512, 1, 0, 0, {0, 0}},
    CompareCase{"Raw8CountPastArea", 1300, 800, 320, 240, 0, 1, 77, 1, 0, 0, {0, 0}}};

class MatchesReferenceTest : public testing::TestWithParam<CompareCase> {};

TEST_P(MatchesReferenceTest, SameBytesAndState) {
    ExpectSameAsReference(GetParam(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Colorize, MatchesReferenceTest, testing::ValuesIn(kCompareCases),
                         [](const testing::TestParamInfo<CompareCase>& info) {
                             return info.param.name;
                         });

// ---- the timed choice of forms ----

class ColourChoiceTest : public testing::TestWithParam<SimdLevel> {};

// Each level's forms made to win the timing in turn (every form still runs on the timing
// frames): the choice takes them where they exist, the plain forms elsewhere, and every view
// coloured with what it took is the reference's, byte for byte.
TEST_P(ColourChoiceTest, TheFormsThatWinAreTakenAndColourAsTheRulesSay) {
    const SimdLevel winner = GetParam();
    const CpuFeatures& cpu = ProcessCpu();
    // Forms of a level that the processor does not run would stop the program, so the case is
    // skipped before any of them is tried.
    if (!cpu.Runs(winner)) {
        GTEST_SKIP() << "this processor (or ZOLV_SIMD) does not run " << SimdLevelName(winner);
    }
    CWinnerTimer timer(winner, true);
    const KernelChoice<ColourKernels> choice = ChooseColourKernels(cpu, std::nullopt, timer);
    EXPECT_EQ(choice.way, ChoiceWay::kTimed);
    // The timer must not have been asked about forms wider than the processor runs, even when a
    // narrower level wins.
    EXPECT_LE(timer.WidestAsked(), cpu.level);
    // The plain level counts as taken from the start; for the others the loop has to find at least
    // one kernel.
    bool bWinnerTaken = winner == SimdLevel::kScalar;
    for (int i = 0; i < kColourKernelCount; ++i) {
        const auto kernel = static_cast<ColourKernel>(i);
        const SimdLevel want =
            WinnerOrPlain(ColourKernelsWrittenFor(winner), winner, kernel, cpu, &SameColourKernel);
        EXPECT_EQ(choice.levels[i], want) << ColourKernelName(kernel);
        // Compares the kernel itself as well as the level reported for it, so the two cannot drift
        // apart.
        EXPECT_TRUE(SameColourKernel(choice.kernels, ColourKernelsWrittenFor(want), kernel))
            << ColourKernelName(kernel);
        bWinnerTaken = bWinnerTaken || want == winner;
    }
    // Without this a level that has no form for any kernel would pass, as every expectation would
    // fall back to the plain form.
    EXPECT_TRUE(bWinnerTaken) << "no kernel has a form of " << SimdLevelName(winner);
    for (const CompareCase& c : kCompareCases) {
        // The mixture is tested as it was chosen, since kernels of different levels can work side
        // by side in one frame.
        ExpectSameAsReference(c, &choice.kernels);
    }
}

INSTANTIATE_TEST_SUITE_P(Winners, ColourChoiceTest,
                         testing::Values(SimdLevel::kScalar, SimdLevel::kSse, SimdLevel::kAvx2,
                                         SimdLevel::kAvx512),
                         [](const testing::TestParamInfo<SimdLevel>& info) {
                             return std::string(SimdLevelName(info.param));
                         });

}  // namespace
