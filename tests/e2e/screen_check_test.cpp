/*
 * Exercises the screenshot reading on pictures built in memory. The view tests start from a
 * depth-coloured, grey or flat picture, in most cases paint the tracking box and marker over it
 * with one shared helper, and compare the counts of InspectView and the verdict of
 * LooksLikeTrackedScene. The PPM tests feed ParsePpm a header followed by a known sample pattern.
 * The ink tests pass small labels through InkOf, TrimInk and SameInk, and on Windows text drawn in
 * the dialog font takes the same path.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pipeline/DepthPalette.h"
#include "tests/e2e/ScreenCheck.h"
#if defined(_WIN32)
#include "tests/e2e/DialogText.h"
#endif

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Does no bounds check, so callers keep x and y inside the image and rgb at its full size. At
// width 640, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
void Put(RgbImage& img, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// Rows sweep 300 mm .. 5000 mm through the product's own palette, like a sloping floor.
RgbImage DepthScene() {
    RgbImage img{kW, kH, std::vector<uint8_t>(size_t{kW} * kH * 3)};
    for (int y = 0; y < kH; ++y) {
        // Each row has a single colour. Row 0 reads entry 300 and row 479 reads 300 + 2251300 /
        // 480 = 4990, so the index stays below 5000.
        const PaletteEntry& e = DepthPalette[300 + y * 4700 / kH];
        for (int x = 0; x < kW; ++x) {
            Put(img, x, y, e.red, e.green, e.blue);
        }
    }
    return img;
}

// Equal channels have a spread of 0, so this background adds nothing to the saturated pixels or
// their colours, however bright it is.
RgbImage GreyScene() {
    RgbImage img{kW, kH, std::vector<uint8_t>(size_t{kW} * kH * 3)};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const auto v = static_cast<uint8_t>((x + y) & 0xFF);
            Put(img, x, y, v, v, v);
        }
    }
    return img;
}

// The outline covers columns 100 to 179 and rows 100 to 159, so its longest cyan runs are 80
// across and 60 down. The marker adds 64 red pixels in the middle and does not touch the outline.
// The tests expect exactly these numbers.
void DrawOverlay(RgbImage& img) {
    for (int x = 100; x < 180; ++x) {  // box outline
        Put(img, x, 100, 0, 255, 255);
        Put(img, x, 159, 0, 255, 255);
    }
    for (int y = 100; y < 160; ++y) {
        Put(img, 100, y, 0, 255, 255);
        Put(img, 179, y, 0, 255, 255);
    }
    for (int y = 126; y < 134; ++y) {  // 8 x 8 centre marker
        for (int x = 136; x < 144; ++x) {
            Put(img, x, y, 255, 0, 0);
        }
    }
}

TEST(ScreenCheckTest, ColouredSceneWithOverlayPasses) {
    RgbImage img = DepthScene();
    DrawOverlay(img);
    const ScreenFindings f = InspectView(img);
    EXPECT_TRUE(f.bRedBlock);
    // Exactly 64 also means that no row of the depth sweep is pure red; one such row would add
    // hundreds.
    EXPECT_EQ(f.nRedPixels, 64);
    EXPECT_EQ(f.nLongestCyanRow, 80);
    EXPECT_EQ(f.nLongestCyanColumn, 60);
    EXPECT_GE(f.nDistinctColours, 16);
    EXPECT_TRUE(LooksLikeTrackedScene(f));
}

TEST(ScreenCheckTest, SceneWithoutOverlayFails) {
    EXPECT_FALSE(LooksLikeTrackedScene(InspectView(DepthScene())));
}

TEST(ScreenCheckTest, GreyPictureWithOverlayFails) {
    RgbImage img = GreyScene();
    DrawOverlay(img);
    const ScreenFindings f = InspectView(img);
    EXPECT_TRUE(f.bRedBlock);
    EXPECT_EQ(f.nDistinctColours, 2);  // the overlay's own red and cyan
    EXPECT_FALSE(LooksLikeTrackedScene(f));
}

// One flat colour is not a depth picture, however saturated.
TEST(ScreenCheckTest, FlatColourWithOverlayFails) {
    RgbImage img{kW, kH, std::vector<uint8_t>(size_t{kW} * kH * 3)};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Put(img, x, y, 0, 60, 255);
        }
    }
    DrawOverlay(img);
    // The background (0, 60, 255) spreads by 255, as red and cyan do, so every pixel counts as
    // saturated and the background is the third colour.
    const ScreenFindings f = InspectView(img);
    EXPECT_EQ(f.nSaturatedPercent, 100);
    EXPECT_EQ(f.nDistinctColours, 3);
    EXPECT_FALSE(LooksLikeTrackedScene(f));
}

// Scattered single red and cyan pixels (depth colours that happen to hit those values) do
// not count as an overlay.
TEST(ScreenCheckTest, ScatteredOverlayColoursAreNotAnOverlay) {
    RgbImage img = DepthScene();
    // Neither 37 nor 53 shares a factor with 640, so the 200 pixels of each colour land in 200
    // different columns. A 4 x 4 red block needs four in one column, so none can form.
    for (int i = 0; i < 200; ++i) {
        Put(img, (i * 37) % kW, (i * 11) % kH, 255, 0, 0);
        Put(img, (i * 53 + 5) % kW, (i * 29 + 3) % kH, 0, 255, 255);
    }
    const ScreenFindings f = InspectView(img);
    EXPECT_FALSE(f.bRedBlock);
    EXPECT_LT(f.nLongestCyanRow, 12);
    EXPECT_FALSE(LooksLikeTrackedScene(f));
}

// The samples count up in sevens modulo 256, so a parser that starts one byte early or late yields
// different values.
std::vector<uint8_t> Ppm(const std::string& header, size_t nSampleBytes) {
    std::vector<uint8_t> b(header.begin(), header.end());
    for (size_t i = 0; i < nSampleBytes; ++i) {
        b.push_back(static_cast<uint8_t>(i * 7));
    }
    return b;
}

TEST(ScreenCheckTest, PpmWithCommentIsRead) {
    RgbImage img;
    ASSERT_TRUE(ParsePpm(Ppm("P6\n# grabbed\n2 1\n255\n", 6), &img));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 1);
    EXPECT_EQ(img.rgb, (std::vector<uint8_t>{0, 7, 14, 21, 28, 35}));
}

TEST(ScreenCheckTest, MalformedPpmIsRejected) {
    // The 2 x 2 picture needs 12 bytes and gets 11. The 16-bit one has its full 6 bytes, so only
    // its maxval is at fault. The huge width does not fit a 32-bit int.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short sample area", Ppm("P6 2 2 255\n", 11)},
        {"16-bit samples", Ppm("P6 1 1 65535\n", 6)},
        {"ASCII PPM", Ppm("P3 1 1 255\n", 3)},
        {"zero width", Ppm("P6 0 1 255\n", 3)},
        {"huge size", Ppm("P6 99999999999 1 255\n", 3)},
        {"no header end", Ppm("P6 1 1 255", 0)},
    };
    for (const auto& c : cases) {
        RgbImage img;
        EXPECT_FALSE(ParsePpm(c.bytes, &img)) << c.what;
    }
}

TEST(ScreenCheckTest, ImageSmallerThanItsSizeFindsNothing) {
    // The declared size needs 921600 bytes and 10 are there; indexing by width and height alone
    // would read past the vector.
    RgbImage img{kW, kH, std::vector<uint8_t>(10)};
    const ScreenFindings f = InspectView(img);
    EXPECT_FALSE(LooksLikeTrackedScene(f));
}

// A light face colour with dark strokes at the given places.
RgbImage Label(int w, int h, const std::vector<std::pair<int, int>>& dark) {
    // 240 is too light to be ink and 0 is ink, so a mask of this label holds just the listed
    // places. They must lie inside w x h.
    RgbImage img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3, 240)};
    for (const auto& [x, y] : dark) {
        Put(img, x, y, 0, 0, 0);
    }
    return img;
}

TEST(InkTest, InkIsWhatIsDarkerThanMiddleGrey) {
    // 127 and 128 pin the threshold from both sides. The blue pixel has a channel at 255, so the
    // brightest channel cannot decide what is ink.
    RgbImage img = Label(3, 1, {});
    Put(img, 0, 0, 127, 127, 127);
    Put(img, 1, 0, 128, 128, 128);
    Put(img, 2, 0, 0, 0, 255);  // pure blue is dark to the eye
    const InkMask m = InkOf(img);
    EXPECT_EQ(m.ink, (std::vector<uint8_t>{1, 0, 1}));
}

TEST(InkTest, TrimKeepsTheSmallestRectangleWithAllInk) {
    // Ink at (3, 2) and (5, 4) spans columns 3 to 5 and rows 2 to 4, which leaves 3 x 3 with ink
    // in the first and last cells.
    const InkMask t = TrimInk(InkOf(Label(10, 8, {{3, 2}, {5, 4}})));
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 3);
    EXPECT_EQ(t.ink, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(TrimInk(InkOf(Label(4, 4, {}))).width, 0);
}

TEST(InkTest, SameInkAnywhereInTheImage) {
    // Three pixels in a 2 x 3 box. The mirrored label and the one with an extra pixel at (2, 2)
    // keep that box, so size alone cannot tell them apart.
    const auto glyph = [](int dx, int dy) {
        return std::vector<std::pair<int, int>>{{dx, dy}, {dx + 1, dy}, {dx, dy + 2}};
    };
    EXPECT_TRUE(SameInk(InkOf(Label(20, 10, glyph(2, 1))), InkOf(Label(8, 6, glyph(5, 3)))));
    // Mirrored, or one stroke more: another text.
    EXPECT_FALSE(
        SameInk(InkOf(Label(20, 10, glyph(2, 1))), InkOf(Label(20, 10, {{2, 1}, {3, 1}, {3, 3}}))));
    auto more = glyph(2, 1);
    more.push_back({2, 2});
    EXPECT_FALSE(SameInk(InkOf(Label(20, 10, glyph(2, 1))), InkOf(Label(20, 10, more))));
    // A blank label matches nothing, not even another blank one.
    EXPECT_FALSE(SameInk(InkOf(Label(5, 5, {})), InkOf(Label(5, 5, {}))));
}

TEST(InkTest, ImageSmallerThanItsSizeHasNoInk) {
    RgbImage img{4, 4, std::vector<uint8_t>(10)};
    const InkMask m = InkOf(img);
    EXPECT_EQ(m.width, 0);
    EXPECT_TRUE(m.ink.empty());
    // All five stored bytes are ink, so the empty result comes from the mismatch with 100 x 100
    // and not from a blank mask.
    InkMask lying{100, 100, std::vector<uint8_t>(5, 1)};
    EXPECT_EQ(TrimInk(lying).width, 0);
}

#if defined(_WIN32)
// Windows draws the dialog font the same way every time, and different digits differently:
// what the end-to-end scripts rely on to read a label.
TEST(DialogTextTest, EachNumberHasInkOfItsOwn) {
    CDialogTextRenderer renderer(L"MS Shell Dlg", 8);
    ASSERT_TRUE(renderer.IsReady());
    std::vector<InkMask> inks;
    for (int n = 0; n <= 120; ++n) {
        RgbImage img;
        ASSERT_TRUE(renderer.Render(std::to_string(n), &img)) << n;
        inks.push_back(InkOf(img));
        // A blank mask is never the same as another, so without this check the comparisons for
        // difference below would pass even if nothing were drawn.
        ASSERT_GT(TrimInk(inks.back()).width, 0) << n;
    }
    for (size_t a = 0; a < inks.size(); ++a) {
        RgbImage again;
        ASSERT_TRUE(renderer.Render(std::to_string(a), &again));
        EXPECT_TRUE(SameInk(inks[a], InkOf(again))) << a;
        // ReadCrop prints the first candidate that matches, so two numbers sharing their ink would
        // make it misread a label.
        for (size_t b = a + 1; b < inks.size(); ++b) {
            EXPECT_FALSE(SameInk(inks[a], inks[b])) << a << " and " << b;
        }
    }
}

TEST(DialogTextTest, WordsDiffer) {
    CDialogTextRenderer renderer(L"MS Shell Dlg", 8);
    RgbImage start;
    RgbImage stop;
    ASSERT_TRUE(renderer.Render("Start", &start));
    ASSERT_TRUE(renderer.Render("Stop", &stop));
    EXPECT_FALSE(SameInk(InkOf(start), InkOf(stop)));
    RgbImage unused;
    // ReadCrop reuses one image for all candidates and relies on false here to skip a text that
    // was not drawn.
    EXPECT_FALSE(renderer.Render("", &unused));
    EXPECT_FALSE(renderer.Render(std::string(65, '8'), &unused));
}
#endif

}  // namespace
