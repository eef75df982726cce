#include "platform/DrawContext.h"

#include <algorithm>
#include <cstring>

#include "platform/simd/StretchDispatch.h"

namespace {

// Line end points are pulled into this range before any arithmetic, so wild coordinates can
// neither overflow nor make a line take billions of steps. It lies far outside any client area.
constexpr int64_t kCoordLimit = int64_t{1} << 16;
// Widest pen honoured; wider requests draw with this width.
constexpr int kMaxPenWidth = 64;

int64_t ClampCoord(int64_t v) {
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// How a row's column map reads the source.
enum class RowShape { kGeneral, kReversed, kReversedPairs };

RowShape ClassifyColumns(const uint32_t* map, size_t n) {
    bool bReversed = true;
    bool bPairs = true;
    for (size_t k = 0; k < n && (bReversed || bPairs); ++k) {
        bReversed = bReversed && int64_t(map[k]) == int64_t(map[0]) - int64_t(3 * k);
        bPairs = bPairs && int64_t(map[k]) == int64_t(map[0]) - int64_t(3 * (k / 2));
    }
    return bReversed ? RowShape::kReversed
                     : (bPairs ? RowShape::kReversedPairs : RowShape::kGeneral);
}

// One output row of n pixels, out[k] = the pixel at byte map[k] of in, where avail bytes are
// readable from in. Rows of a recognised shape go to their kernel, with the source pixels it
// will read checked against what is readable first.
void CopyRow(uint8_t* out, const uint8_t* in, size_t avail, const uint32_t* map, size_t n,
             RowShape shape, const StretchKernels& kernels) {
    if (n == 0) {
        return;
    }
    const bool bInside = size_t{map[0]} + 3 <= avail;  // map[0] is the row's highest byte
    if (shape == RowShape::kReversed && bInside) {
        kernels.reverse(out, in + map[n - 1], n);
        return;
    }
    if (shape == RowShape::kReversedPairs && bInside) {
        kernels.reversePairs(out, in + map[n - 1], n);
        return;
    }
    kernels.mapped(out, in, avail, map, n);
}

}  // namespace

CClientImage::CClientImage(int width, int height, COLORREF3 background)
    : m_nWidth(std::max(width, 0)), m_nHeight(std::max(height, 0)) {
    if (m_nWidth == 0 || m_nHeight == 0) {
        m_nWidth = 0;
        m_nHeight = 0;
        return;
    }
    m_pixels.resize(size_t(m_nWidth) * size_t(m_nHeight) * 3);
    for (size_t i = 0; i < m_pixels.size(); i += 3) {
        m_pixels[i] = background.b;
        m_pixels[i + 1] = background.g;
        m_pixels[i + 2] = background.r;
    }
}

COLORREF3 CClientImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) {
        return COLORREF3{0, 0, 0};
    }
    const uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_nWidth) + size_t(x)) * 3;
    return COLORREF3{p[2], p[1], p[0]};
}

void CClientImage::SetPixel(int x, int y, COLORREF3 c) {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) {
        return;
    }
    uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_nWidth) + size_t(x)) * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

void CDrawContext::AddDirty(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Callers pass rectangles already clipped to the image, so they fit in int.
    if (right <= left || bottom <= top) {
        return;
    }
    if (m_rcDirty.right <= m_rcDirty.left || m_rcDirty.bottom <= m_rcDirty.top) {
        m_rcDirty = RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
        return;
    }
    m_rcDirty.left = std::min(m_rcDirty.left, LONG(left));
    m_rcDirty.top = std::min(m_rcDirty.top, LONG(top));
    m_rcDirty.right = std::max(m_rcDirty.right, LONG(right));
    m_rcDirty.bottom = std::max(m_rcDirty.bottom, LONG(bottom));
}

RECT CDrawContext::TakeDirtyRect() {
    const RECT rc = m_rcDirty;
    m_rcDirty = RECT{0, 0, 0, 0};
    return rc;
}

void CDrawContext::FillClipped(int64_t left, int64_t top, int64_t right, int64_t bottom,
                               COLORREF3 c) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, m_image.Width());
    bottom = std::min<int64_t>(bottom, m_image.Height());
    if (right <= left || bottom <= top) {
        return;
    }
    const size_t stride = size_t(m_image.Stride());
    for (int64_t y = top; y < bottom; ++y) {
        uint8_t* p = m_image.Data() + size_t(y) * stride + size_t(left) * 3;
        for (int64_t x = left; x < right; ++x, p += 3) {
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    AddDirty(left, top, right, bottom);
}

void CDrawContext::FillRect(const RECT& rc, COLORREF3 c) {
    FillClipped(rc.left, rc.top, rc.right, rc.bottom, c);
}

void CDrawContext::ScaleRect(const RECT& rc, int numerator, int denominator) {
    if (denominator <= 0 || numerator < 0 || numerator > denominator) {
        return;
    }
    const int64_t left = std::max<int64_t>(rc.left, 0);
    const int64_t top = std::max<int64_t>(rc.top, 0);
    const int64_t right = std::min<int64_t>(rc.right, m_image.Width());
    const int64_t bottom = std::min<int64_t>(rc.bottom, m_image.Height());
    if (right <= left || bottom <= top) {
        return;
    }
    const size_t stride = size_t(m_image.Stride());
    for (int64_t y = top; y < bottom; ++y) {
        uint8_t* p = m_image.Data() + size_t(y) * stride + size_t(left) * 3;
        for (int64_t i = 0; i < (right - left) * 3; ++i) {
            p[i] = static_cast<uint8_t>(p[i] * numerator / denominator);
        }
    }
    AddDirty(left, top, right, bottom);
}

void CDrawContext::FrameRect(const RECT& rc, COLORREF3 c) {
    const int64_t l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    if (r <= l || b <= t) {
        return;
    }
    FillClipped(l, t, r, t + 1, c);  // top edge
    FillClipped(l, b - 1, r, b, c);  // bottom edge
    FillClipped(l, t, l + 1, b, c);  // left edge
    FillClipped(r - 1, t, r, b, c);  // right edge
}

CDrawContext::Pen CDrawContext::SelectPen(const Pen& pen) {
    const Pen previous = m_pen;
    m_pen = pen;
    return previous;
}

void CDrawContext::MoveTo(int x, int y) {
    m_ptCurrent = POINT{x, y};
}

// Bresenham from the current position to (x, y), both end points included; every point of
// the line stamps a w x w square whose top-left corner is (px - w / 2, py - w / 2), so a
// 1-pixel pen sets exactly the line's pixels and a 2-pixel pen also the row above and the
// column to the left.
void CDrawContext::LineTo(int x, int y) {
    int64_t x0 = ClampCoord(m_ptCurrent.x);
    int64_t y0 = ClampCoord(m_ptCurrent.y);
    const int64_t x1 = ClampCoord(x);
    const int64_t y1 = ClampCoord(y);
    m_ptCurrent = POINT{x, y};

    const int64_t w = std::clamp(m_pen.width, 1, kMaxPenWidth);
    const int64_t half = w / 2;
    const COLORREF3 c = m_pen.color;
    const int64_t width = m_image.Width();
    const int64_t height = m_image.Height();

    const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 > y0 ? y0 - y1 : y1 - y0;  // negative
    const int64_t sx = x0 < x1 ? 1 : -1;
    const int64_t sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
        // Only stamps that can touch the image do any work.
        if (x0 + w - half > 0 && x0 - half < width && y0 + w - half > 0 && y0 - half < height) {
            FillClipped(x0 - half, y0 - half, x0 - half + w, y0 - half + w, c);
        }
        if (x0 == x1 && y0 == y1) {
            break;
        }
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void CDrawContext::StretchMirrored(const ImageView24& src, const RECT& dst) {
    StretchMirrored(src, dst, ActiveStretchKernels());
}

void CDrawContext::StretchMirrored(const ImageView24& src, const RECT& dst,
                                   const StretchKernels& kernels) {
    const int64_t srcW = src.width;
    const int64_t srcH = src.height;
    if (src.data == nullptr) {
        return;
    }
    const int64_t maxPixels = int64_t(std::min<uint64_t>(src.bytes, uint64_t{1} << 40) / 3);
    // Each side is bounded before the product, so the product cannot overflow.
    if (srcW <= 0 || srcH <= 0 || srcW > maxPixels || srcH > maxPixels || srcW * srcH > maxPixels) {
        return;
    }
    const int64_t dstW = int64_t(dst.right) - dst.left;
    const int64_t dstH = int64_t(dst.bottom) - dst.top;
    if (dstW <= 0 || dstH <= 0) {
        return;
    }
    const int64_t x0 = std::max<int64_t>(dst.left, 0);
    const int64_t x1 = std::min<int64_t>(dst.right, m_image.Width());
    const int64_t y0 = std::max<int64_t>(dst.top, 0);
    const int64_t y1 = std::min<int64_t>(dst.bottom, m_image.Height());
    if (x1 <= x0 || y1 <= y0) {
        return;
    }

    const size_t n = size_t(x1 - x0);
    m_colMap.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const int64_t vx = x0 - dst.left + int64_t(k);  // 0 <= vx < dstW
        m_colMap[k] = uint32_t((srcW - 1 - vx * srcW / dstW) * 3);
    }

    // Whole runs of the view often read the source backwards pixel by pixel (a 640-wide
    // source) or pixel pairs (a 320-wide one); those rows take a vector path.
    const RowShape shape = ClassifyColumns(m_colMap.data(), n);

    const size_t stride = size_t(m_image.Stride());
    const size_t rowBytes = n * 3;
    int64_t prevRow = -1;
    const uint8_t* prevOut = nullptr;
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* out = m_image.Data() + size_t(y) * stride + size_t(x0) * 3;
        const int64_t srcRow = (y - dst.top) * srcH / dstH;
        if (srcRow == prevRow) {
            std::memcpy(out, prevOut, rowBytes);
            prevOut = out;
            continue;
        }
        const size_t rowStart = size_t(srcRow * srcW * 3);
        CopyRow(out, src.data + rowStart, src.bytes - rowStart, m_colMap.data(), n, shape, kernels);
        prevRow = srcRow;
        prevOut = out;
    }
    AddDirty(x0, y0, x1, y1);
}
