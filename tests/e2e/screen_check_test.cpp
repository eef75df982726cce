#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/DepthPalette.h"
#include "tests/e2e/ScreenCheck.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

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
        const PaletteEntry& e = DepthPalette[300 + y * 4700 / kH];
        for (int x = 0; x < kW; ++x) {
            Put(img, x, y, e.red, e.green, e.blue);
        }
    }
    return img;
}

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
    const ScreenFindings f = InspectView(img);
    EXPECT_EQ(f.nSaturatedPercent, 100);
    EXPECT_EQ(f.nDistinctColours, 3);
    EXPECT_FALSE(LooksLikeTrackedScene(f));
}

// Scattered single red and cyan pixels (depth colours that happen to hit those values) do
// not count as an overlay.
TEST(ScreenCheckTest, ScatteredOverlayColoursAreNotAnOverlay) {
    RgbImage img = DepthScene();
    for (int i = 0; i < 200; ++i) {
        Put(img, (i * 37) % kW, (i * 11) % kH, 255, 0, 0);
        Put(img, (i * 53 + 5) % kW, (i * 29 + 3) % kH, 0, 255, 255);
    }
    const ScreenFindings f = InspectView(img);
    EXPECT_FALSE(f.bRedBlock);
    EXPECT_LT(f.nLongestCyanRow, 12);
    EXPECT_FALSE(LooksLikeTrackedScene(f));
}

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
    RgbImage img{kW, kH, std::vector<uint8_t>(10)};
    const ScreenFindings f = InspectView(img);
    EXPECT_FALSE(LooksLikeTrackedScene(f));
}

}  // namespace
