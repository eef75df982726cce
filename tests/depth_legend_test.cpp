// The depth legend the build draws: its colours are the view's, its bands cover every measured
// depth, and the copy the README shows is the picture the build draws.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DepthLegend.h"
#include "pipeline/DepthPalette.h"

namespace {

// Checks the drawn depth legend against the palette and layout constants it is made from. ReadPng
// decodes a picture into packed RGB rows, and At picks one pixel, which Rgb and PaletteRgb turn
// into comparable lists. The first two tests read the built picture, one against the palette and
// one against the copy in docs. The others use no picture: they check the colour bands and the
// manual page text made from them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    COLORREF3 At(int x, int y) const {
        // Three bytes a pixel and no padding between rows: in a picture 10 wide, (2, 1) starts at
        // (10 + 2) * 3 = 36. Nothing is range-checked, so callers compare the size first.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
        return COLORREF3{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Picture ReadPng(const std::string& path) {
    Picture pic;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        return pic;
    }
    // Set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format.
    png.format = PNG_FORMAT_RGB;
    pic.width = static_cast<int>(png.width);
    pic.height = static_cast<int>(png.height);
    pic.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, which is what At counts on.
    if (png_image_finish_read(&png, nullptr, pic.rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        // A new, empty picture, since pic already has its size but no valid pixels.
        return Picture{};
    }
    return pic;
}

// As lists of int, so that a mismatch prints numbers.
std::vector<int> Rgb(COLORREF3 c) {
    return {c.r, c.g, c.b};
}

std::vector<int> PaletteRgb(int mm) {
    const PaletteEntry& e = DepthPalette[static_cast<size_t>(mm)];
    return {e.red, e.green, e.blue};
}

constexpr int kBarMiddle = kLegendBarTop + kLegendBarHeight / 2;

}  // namespace

TEST(DepthLegendTest, TheBuiltPictureShowsThePalettesColourAtEachDepth) {
    const Picture pic = ReadPng(ZOLV_BUILT_LEGEND);
    ASSERT_EQ(pic.width, kLegendWidth);
    ASSERT_EQ(pic.height, kLegendHeight);
    for (const int mm : {5, 755, 1005, 1495, 1505, 2005, 5005, 7995}) {
        const int x = kLegendMargin + mm / kLegendMmPerPixel;
        // Division drops the remainder, so this makes sure that the column stands for exactly this
        // depth before its colour is compared.
        ASSERT_EQ(LegendDepthAtColumn(x), mm);
        EXPECT_EQ(Rgb(pic.At(x, kBarMiddle)), PaletteRgb(mm)) << mm << " mm";
    }
    // Near is red, just past 1.5 m cyan, far blue; no measurement white.
    EXPECT_EQ(Rgb(pic.At(kLegendMargin, kBarMiddle)), (std::vector<int>{255, 0, 0}));
    const COLORREF3 cyan = pic.At(kLegendMargin + 150, kBarMiddle);
    EXPECT_EQ(cyan.r, 0);
    EXPECT_GE(cyan.g, 240);
    EXPECT_EQ(cyan.b, 255);
    EXPECT_EQ(Rgb(pic.At(kLegendMargin + 799, kBarMiddle)).back(), 255);
    const RECT& sw = kLegendNoMeasurementSwatch;
    EXPECT_EQ(Rgb(pic.At(sw.left + 5, sw.top + 5)), (std::vector<int>{255, 255, 255}));
}

TEST(DepthLegendTest, TheReadmesCopyIsThePictureTheBuildDraws) {
    const Picture built = ReadPng(ZOLV_BUILT_LEGEND);
    const Picture shown = ReadPng(ZOLV_SOURCE_DIR "/docs/depth-legend.png");
    ASSERT_EQ(shown.width, built.width);
    ASSERT_EQ(shown.height, built.height);
    // Compares decoded pixels, so a copy compressed differently still passes. EXPECT_TRUE keeps a
    // mismatch from printing the pixel data.
    EXPECT_TRUE(shown.rgb == built.rgb)
        << "docs/depth-legend.png is out of date: copy build/<preset>/dist/depth-legend.png";
}

TEST(DepthLegendTest, TheBandsCoverEveryMeasuredDepthOnceNearestFirst) {
    const std::vector<ColourBand> bands = DepthColourBands();
    // front and back below need at least one band.
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().name, "red");
    EXPECT_EQ(bands.front().firstMm, 1);
    EXPECT_EQ(bands.back().name, "blue");
    EXPECT_EQ(bands.back().lastMm, 7999);
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_LE(bands[i].firstMm, bands[i].lastMm);
        if (i > 0) {
            // With the first band starting at 1 and the last ending at 7999, this rules out gaps
            // and overlaps.
            EXPECT_EQ(bands[i].firstMm, bands[i - 1].lastMm + 1) << bands[i].name;
            EXPECT_NE(bands[i].name, bands[i - 1].name);
        }
    }
    // The palette turns cyan at 1.5 m: entry 1500 is cyan, entry 1436 (blue rising) is green.
    for (const ColourBand& band : bands) {
        if (band.name == "cyan") {
            EXPECT_LE(band.firstMm, 1500);
            EXPECT_GE(band.lastMm, 1500);
        }
        if (band.name == "green") {
            EXPECT_LE(band.firstMm, 1436);
            EXPECT_GE(band.lastMm, 1436);
        }
    }
}

TEST(DepthLegendTest, TheManualPagesListNamesEveryBandAndTheWhite) {
    const std::string roff = DepthColourBandsRoff();
    for (const ColourBand& band : DepthColourBands()) {
        // The newline after the name and after "mm" are part of the match, so the name must end
        // its line and the range must fill the rest of its own.
        EXPECT_NE(roff.find(band.name + "\n" + std::to_string(band.firstMm) + " to " +
                            std::to_string(band.lastMm) + " mm\n"),
                  std::string::npos)
            << band.name;
    }
    EXPECT_NE(roff.find("white\nno measurement"), std::string::npos);
}
