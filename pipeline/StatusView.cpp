/*
 * Draws a short message over a darkened view using a small built-in bitmap font. DrawViewStatus
 * dims first, then centres the line with StatusTextWidth, looks each character up with Find and
 * fills one square per set bit of its glyph. The dimming has to come first, or it would darken the
 * letters too.
 */
#include "pipeline/StatusView.h"

#include <cstdint>

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kScale = 3;
// One blank font column separates letters: (5 + 1) * 3 = 18 view pixels from one letter to the
// next.
constexpr int kAdvance = (kGlyphWidth + 1) * kScale;
constexpr COLORREF3 kTextColour{255, 255, 255};

struct Glyph {
    char ch;
    uint8_t rows[kGlyphHeight];  // bit 4 is the leftmost column
};

// Only the letters the viewer's messages use; a 5 x 7 face, as on a character display.
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
};

// Null for a character without a glyph, the space included; the caller must check.
const Glyph* Find(char ch) {
    for (const Glyph& g : kGlyphs) {
        if (g.ch == ch) {
            return &g;
        }
    }
    return nullptr;
}

}  // namespace

int StatusTextWidth(std::string_view text) {
    // The gap after the last letter is taken off, so two letters give 2 * 18 - 3 = 33. Empty text
    // is handled apart, as the formula would give -3.
    return text.empty() ? 0 : static_cast<int>(text.size()) * kAdvance - kScale;
}

void DrawViewStatus(CDrawContext& dc, const RECT& view, std::string_view text) {
    dc.ScaleRect(view, 2, 5);
    const int64_t width = StatusTextWidth(text);
    // Widened to 64 bits before subtracting, so extreme view edges cannot overflow. In a view from
    // 0 to 640, a 33-pixel text starts at (640 - 33) / 2 = 303; text wider than the view gets a
    // start left of it.
    const int64_t x0 = view.left + (int64_t{view.right} - view.left - width) / 2;
    const int64_t y0 = view.top + (int64_t{view.bottom} - view.top - kGlyphHeight * kScale) / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* pGlyph = Find(text[i]);
        if (pGlyph == nullptr) {
            // The position comes from i, so a skipped character still leaves its 18-pixel gap.
            continue;
        }
        const int64_t gx = x0 + static_cast<int64_t>(i) * kAdvance;
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                // Column 0 tests bit 4 and column 4 tests bit 0.
                if ((pGlyph->rows[row] >> (kGlyphWidth - 1 - col) & 1) == 0) {
                    continue;
                }
                const int64_t x = gx + col * kScale;
                const int64_t y = y0 + row * kScale;
                dc.FillRect(RECT{static_cast<LONG>(x), static_cast<LONG>(y),
                                 static_cast<LONG>(x + kScale), static_cast<LONG>(y + kScale)},
                            kTextColour);
            }
        }
    }
}
