// A 5 x 7 block face, as on a character display, drawn with filled squares: the view's status
// line and the depth legend's marks. No font library, so every build draws the same pixels.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/DrawContext.h"
#include "platform/WinTypes.h"

inline constexpr int kBlockGlyphWidth = 5;
inline constexpr int kBlockGlyphHeight = 7;

// Width in pixels of text drawn with each font pixel scale x scale; one font pixel of space
// between characters.
int64_t BlockTextWidth(std::string_view text, int scale);

// Draws text with its top-left corner at (x, y). Capital letters, digits, '.', 'm' and spaces;
// anything else shows as a space.
void DrawBlockText(CDrawContext& dc, int64_t x, int64_t y, std::string_view text, int scale,
                   COLORREF3 colour);
