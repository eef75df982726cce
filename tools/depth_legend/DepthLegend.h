// The depth legend: which colour of the view means which distance. Drawn from the viewer's own
// palette, so the picture and the text bands can never disagree with the view.
#pragma once

#include <string>
#include <vector>

#include "platform/DrawContext.h"
#include "platform/WinTypes.h"

// The picture's geometry: a bar from 0 to kLegendBarMm millimetres, kLegendMmPerPixel a column.
inline constexpr int kLegendBarMm = 8000;
inline constexpr int kLegendMmPerPixel = 10;
inline constexpr int kLegendMargin = 20;
inline constexpr int kLegendBarTop = 20;
inline constexpr int kLegendBarHeight = 40;
// Room on the right for the last mark's "8 m".
inline constexpr int kLegendWidth = kLegendMargin * 3 + kLegendBarMm / kLegendMmPerPixel;
inline constexpr int kLegendHeight = 140;
// The swatch of "no measurement" below the bar.
inline constexpr RECT kLegendNoMeasurementSwatch{kLegendMargin, 105, kLegendMargin + 40, 125};

// The colour the view shows for a depth in millimetres (white: no measurement).
COLORREF3 ViewColourOfDepth(int mm);

// The millimetres the bar's column x shows (the middle of its kLegendMmPerPixel), or -1 when x
// is not a column of the bar.
int LegendDepthAtColumn(int x);

// The legend picture: the bar with a mark every half metre and the metres written under it, and
// the white swatch of "no measurement".
CClientImage DrawDepthLegend();

// Depths that show one named colour: from firstMm to lastMm, both included.
struct ColourBand {
    std::string name;
    int firstMm;
    int lastMm;
};

// The bands of the view's colours from 1 mm to the last measured depth, nearest first, named by
// the hue of the palette's entries.
std::vector<ColourBand> DepthColourBands();

// The bands as a manual page's list (roff), with the white of no measurement last.
std::string DepthColourBandsRoff();
