#include "pipeline/StatusView.h"

#include <cstdint>

#include "pipeline/BlockFont.h"

namespace {

constexpr int kScale = 3;
constexpr COLORREF3 kTextColour{255, 255, 255};

}  // namespace

int StatusTextWidth(std::string_view text) {
    return static_cast<int>(BlockTextWidth(text, kScale));
}

void DrawViewStatus(CDrawContext& dc, const RECT& view, std::string_view text) {
    dc.ScaleRect(view, 2, 5);
    const int64_t width = BlockTextWidth(text, kScale);
    const int64_t x0 = view.left + (int64_t{view.right} - view.left - width) / 2;
    const int64_t y0 =
        view.top + (int64_t{view.bottom} - view.top - kBlockGlyphHeight * kScale) / 2;
    DrawBlockText(dc, x0, y0, text, kScale, kTextColour);
}
