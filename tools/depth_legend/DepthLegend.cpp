/*
 * Turns the viewer's depth palette into a legend in two forms, a picture and a list of named
 * ranges. The picture walks its columns, converting each to a depth and that depth to a colour;
 * the list walks the millimetres, names each palette entry by its hue and merges equal neighbours.
 * Both treat kNoMeasurementFromMm as the start of white, and nothing is kept between calls.
 */
#include "DepthLegend.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "pipeline/BlockFont.h"
#include "pipeline/DepthPalette.h"

namespace {

// Depths the view colours; 0 and from here on are white.
constexpr int kFirstMeasuredMm = 1;
// Equal to kLegendBarMm, so the bar ends exactly where white begins; change the two together.
constexpr int kNoMeasurementFromMm = 8000;

constexpr COLORREF3 kBackground{48, 48, 48};
constexpr COLORREF3 kInk{255, 255, 255};
constexpr int kTextScale = 2;

// The first row whose bound lies above the hue wins, so rows must ascend: 15.0 is already orange.
struct HueName {
    double below;  // degrees
    std::string_view name;
};

// Names for hue ranges, as a user would call the colours of the view.
constexpr HueName kHueNames[] = {
    {15.0, "red"},   {45.0, "orange"},      {75.0, "yellow"}, {150.0, "green"},
    {200.0, "cyan"}, {215.0, "light blue"}, {360.0, "blue"},
};

// Hue of an entry, 0 to 360 degrees.
double HueOf(const PaletteEntry& e) {
    const double r = e.red;
    const double g = e.green;
    const double b = e.blue;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    // A grey has no hue, and the divisions below would divide by zero.
    if (hi == lo) {
        return 0.0;
    }
    double h = 0.0;
    if (hi == r) {
        h = 60.0 * (g - b) / (hi - lo);
    } else if (hi == g) {
        h = 60.0 * (2.0 + (b - r) / (hi - lo));
    } else {
        h = 60.0 * (4.0 + (r - g) / (hi - lo));
    }
    // Red highest with more blue than green comes out negative: 255, 0, 64 gives about -15,
    // returned as 345.
    return h < 0.0 ? h + 360.0 : h;
}

std::string_view NameOfHue(double h) {
    for (const HueName& n : kHueNames) {
        if (h < n.below) {
            return n.name;
        }
    }
    return kHueNames[std::size(kHueNames) - 1].name;
}

std::string Metres(int mm) {
    // Tenths are cut, not rounded: 1500 gives 1.5 and 1290 gives 1.2.
    const std::string whole = std::to_string(mm / 1000);
    return mm % 1000 == 0 ? whole : whole + "." + std::to_string(mm % 1000 / 100);
}

}  // namespace

COLORREF3 ViewColourOfDepth(int mm) {
    if (mm < kFirstMeasuredMm || mm >= kNoMeasurementFromMm) {
        return COLORREF3{255, 255, 255};
    }
    const PaletteEntry& e = DepthPalette[static_cast<size_t>(mm)];
    return COLORREF3{e.red, e.green, e.blue};
}

int LegendDepthAtColumn(int x) {
    const int column = x - kLegendMargin;
    if (column < 0 || column >= kLegendBarMm / kLegendMmPerPixel) {
        return -1;
    }
    // The middle keeps both ends coloured: column 0 reads 5 mm and column 799 reads 7995, whereas
    // 0 or 8000 would be white.
    return column * kLegendMmPerPixel + kLegendMmPerPixel / 2;
}

CClientImage DrawDepthLegend() {
    CClientImage image(kLegendWidth, kLegendHeight, kBackground);
    CDrawContext dc(image);
    const int barBottom = kLegendBarTop + kLegendBarHeight;
    for (int x = 0; x < kLegendWidth; ++x) {
        const int mm = LegendDepthAtColumn(x);
        if (mm >= 0) {
            dc.FillRect(RECT{x, kLegendBarTop, x + 1, barBottom}, ViewColourOfDepth(mm));
        }
    }
    // A mark every half metre, a longer one and the metres at every whole metre.
    for (int mm = 0; mm <= kLegendBarMm; mm += 500) {
        const int x = kLegendMargin + mm / kLegendMmPerPixel;
        const bool bWhole = mm % 1000 == 0;
        dc.FillRect(RECT{x, barBottom, x + 1, barBottom + (bWhole ? 10 : 5)}, kInk);
        if (bWhole) {
            const std::string label = mm == kLegendBarMm ? Metres(mm) + " m" : Metres(mm);
            // Centred by the number alone, so the last label's unit hangs to the right of its
            // mark.
            DrawBlockText(dc, x - BlockTextWidth(Metres(mm), kTextScale) / 2, barBottom + 14, label,
                          kTextScale, kInk);
        }
    }
    const RECT& sw = kLegendNoMeasurementSwatch;
    dc.FillRect(sw, ViewColourOfDepth(0));
    DrawBlockText(dc, sw.right + 10, sw.top + (sw.bottom - sw.top - 14) / 2,
                  "NO MEASUREMENT OR 8 m AND MORE", kTextScale, kInk);
    return image;
}

std::vector<ColourBand> DepthColourBands() {
    std::vector<ColourBand> bands;
    for (int mm = kFirstMeasuredMm; mm < kNoMeasurementFromMm; ++mm) {
        const std::string_view name = NameOfHue(HueOf(DepthPalette[static_cast<size_t>(mm)]));
        // A name that comes back after another one opens a new band, so bands stay contiguous and
        // in order of depth.
        if (bands.empty() || bands.back().name != name) {
            bands.push_back(ColourBand{std::string(name), mm, mm});
        } else {
            bands.back().lastMm = mm;
        }
    }
    return bands;
}

std::string DepthColourBandsRoff() {
    // PD 0 removes the space between the entries; the closing PD restores the default for the rest
    // of the page.
    std::string roff = ".PD 0\n";
    for (const ColourBand& band : DepthColourBands()) {
        roff += ".TP 12\n" + band.name + "\n" + std::to_string(band.firstMm) + " to " +
                std::to_string(band.lastMm) + " mm\n";
    }
    roff +=
        ".TP 12\nwhite\nno measurement: nothing in range, a surface the camera cannot see, or " +
        std::to_string(kNoMeasurementFromMm) + " mm and more\n.PD\n";
    return roff;
}
