#include "pipeline/DepthPalette.h"

#include <algorithm>
#include <cmath>

namespace {

// Zero until filled. The const reference below is bound to it at compile time, so the name is
// valid from the very start, and the table is filled before any static initialiser without a
// priority runs, whatever order the files' initialisers take. Nothing writes to it afterwards.
std::array<PaletteEntry, kDepthPaletteSize> g_depthPalette;

struct CPaletteBuilder {
    CPaletteBuilder() { BuildDepthPalette(g_depthPalette); }
};
// 101 is the earliest priority open to programs.
__attribute__((init_priority(101))) const CPaletteBuilder g_paletteBuilder;

uint8_t ToChannel(double value) {
    // Channels are on 0..255 by construction; truncation toward zero as for any float-to-int.
    return static_cast<uint8_t>(static_cast<int>(value));
}

}  // namespace

const std::array<PaletteEntry, kDepthPaletteSize>& DepthPalette = g_depthPalette;

void HsvToRgb(double h, double s, double v, double* r, double* g, double* b) {
    // A hue that is not finite has no band; treat it as red rather than spread NaN.
    if (!std::isfinite(h)) {
        h = 0.0;
    }
    // Far-off hues would take the stepping loops below ages; the remainder is exact, so the
    // result is the same as stepping.
    if (std::fabs(h) >= 720.0) {
        h = std::fmod(h, 360.0);
    }
    while (h < 0.0) {
        h += 360.0;
    }
    while (h >= 360.0) {
        h -= 360.0;
    }

    const double V = std::min(1.0, std::max(0.0, v)) * 255.0;
    if (V == 0.0) {
        *r = 0.0;
        *g = 0.0;
        *b = 0.0;
        return;
    }
    const double S = std::min(1.0, std::max(0.0, s));
    const double C = S * V;
    const double m = V - C;
    const double t = h / 60.0;

    if (t <= 1.0) {
        *r = V;
        *g = C * t + m;
        *b = m;
    } else if (t <= 2.0) {
        *r = C * (2.0 - t) + m;
        *g = V;
        *b = m;
    } else if (t <= 3.0) {
        *r = m;
        *g = V;
        *b = C * (t - 2.0) + m;
    } else if (t <= 4.0) {
        *r = m;
        *g = C * (4.0 - t) + m;
        *b = V;
    } else if (t <= 5.0) {
        *r = C * (t - 4.0) + m;
        *g = m;
        *b = V;
    } else {
        *r = V;
        *g = m;
        *b = C * (6.0 - t) + m;
    }
}

void BuildDepthPalette(std::array<PaletteEntry, kDepthPaletteSize>& palette) {
    constexpr double kCyanDepth = 1500.0;                    // mm shown as pure cyan
    constexpr double kFarSpan = kDepthPaletteSize - 1500.0;  // 14884 mm from cyan to the end
    for (int d = 1; d < kDepthPaletteSize; ++d) {
        double hue = 180.0;
        if (d < 1500) {
            hue = 180.0 - 180.0 * std::pow((kCyanDepth - d) / kCyanDepth, 0.35);
        } else if (d > 1500) {
            hue = 180.0 + 76.0 * std::pow((d - kCyanDepth) / kFarSpan, 0.55);
        }
        double r = 0.0;
        double g = 0.0;
        double b = 0.0;
        HsvToRgb(hue, 1.0, 1.0, &r, &g, &b);
        palette[d] = PaletteEntry{ToChannel(b), ToChannel(g), ToChannel(r), 0};
    }
    palette[0] = PaletteEntry{0x80, 0x80, 0x80, 0};                      // no depth: mid grey
    palette[kDepthPaletteSize - 1] = PaletteEntry{0xFF, 0xFF, 0xFF, 0};  // beyond the table
}
