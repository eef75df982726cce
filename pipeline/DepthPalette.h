// The fixed depth-to-colour table: near red, about 1.5 m cyan, far blue-violet.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kDepthPaletteSize = 16384;

struct PaletteEntry {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t zero;
};
static_assert(sizeof(PaletteEntry) == 4);

// Indexed by depth in millimetres. Built during static initialisation, read-only afterwards.
extern const std::array<PaletteEntry, kDepthPaletteSize>& DepthPalette;

// Hue in degrees, saturation and value on 0..1; red, green, blue on 0..255, unrounded.
void HsvToRgb(double h, double s, double v, double* r, double* g, double* b);

void BuildDepthPalette(std::array<PaletteEntry, kDepthPaletteSize>& palette);
