#include "platform/DrawContext.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Building with ZOLV_NO_AVX512 defined leaves the 512-bit paths out, so the narrower ones can
// be tested and measured on a processor that has them.
#if !defined(ZOLV_NO_AVX512)
#define ZOLV_DRAW_AVX512 1
#endif
#endif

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

#if defined(__x86_64__) && defined(__GNUC__)
// Output pixels [*pBegin, return value) of a reversed row, five pixels per 16-byte shuffle.
// Each store also writes the byte before its five pixels (the previous pixel's last byte), so
// chunks go from the row's end down, and the caller rewrites the pixel before *pBegin after
// this. Walking down also reads the source forwards. Loads stay within [-before, avail) of
// in, stores within the row.
__attribute__((target("ssse3"))) size_t ReverseRowSsse3(uint8_t* out, const uint8_t* in,
                                                        size_t before, size_t avail,
                                                        const uint32_t* map, size_t n,
                                                        size_t* pBegin) {
    const __m128i shuffle = _mm_setr_epi8(0, 13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3);
    const size_t chunks = n / 5;
    size_t c = chunks;
    for (; c > 1; --c) {
        const size_t k = (c - 1) * 5;
        const size_t from = map[k + 4];  // lowest source byte of the five pixels
        if (from + before == 0 || from + 15 > avail) {
            break;
        }
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from - 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k - 1), _mm_shuffle_epi8(v, shuffle));
    }
    *pBegin = c * 5;
    return chunks * 5;
}

// A map that shows every source pixel twice: five source pixels give ten outputs, written
// from the row's start up; the last store spills two bytes into the following pixel.
__attribute__((target("ssse3"))) size_t ReversePairsSsse3(uint8_t* out, const uint8_t* in,
                                                          size_t avail, const uint32_t* map,
                                                          size_t n) {
    const __m128i lo = _mm_setr_epi8(12, 13, 14, 12, 13, 14, 9, 10, 11, 9, 10, 11, 6, 7, 8, 6);
    const __m128i hi = _mm_setr_epi8(7, 8, 3, 4, 5, 3, 4, 5, 0, 1, 2, 0, 1, 2, 15, 15);
    size_t k = 0;
    for (; k + 11 <= n; k += 10) {
        const size_t from = map[k + 9];
        if (from + 16 > avail) {
            break;
        }
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k), _mm_shuffle_epi8(v, lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k + 16), _mm_shuffle_epi8(v, hi));
    }
    return k;
}

bool HaveSsse3() {
    static const bool bHave = __builtin_cpu_supports("ssse3");
    return bHave;
}

#if defined(ZOLV_DRAW_AVX512)
// 64 output pixels (192 bytes, three 64-byte registers) from one block of source bytes, each
// register gathered with one byte permutation from at most two 64-byte windows of the block.
// pairs: every source pixel shown twice (32 source pixels, 96 bytes); otherwise one to one (64
// source pixels, 192 bytes). Output pixel i shows source pixel 63 - i, or 31 - i / 2.
struct BlockPlan {
    uint32_t srcBytes;
    uint32_t winA[3];  // window starts within the block
    uint32_t winB[3];
    uint8_t index[3][64];  // < 64: byte of window A, else byte - 64 of window B
};

constexpr BlockPlan MakeBlockPlan(bool pairs) {
    BlockPlan plan{};
    plan.srcBytes = pairs ? 96 : 192;
    for (int j = 0; j < 3; ++j) {
        uint32_t lo = plan.srcBytes, hi = 0;
        uint32_t from[64] = {};
        for (int b = 0; b < 64; ++b) {
            const int outByte = 64 * j + b;
            const int i = outByte / 3;
            const int srcPixel = pairs ? 31 - i / 2 : 63 - i;
            from[b] = uint32_t(3 * srcPixel + outByte % 3);
            lo = from[b] < lo ? from[b] : lo;
            hi = from[b] > hi ? from[b] : hi;
        }
        plan.winA[j] = lo + 64 <= plan.srcBytes ? lo : plan.srcBytes - 64;
        plan.winB[j] = hi >= 63 ? hi - 63 : 0;
        for (int b = 0; b < 64; ++b) {
            plan.index[j][b] = from[b] - plan.winA[j] < 64 ? uint8_t(from[b] - plan.winA[j])
                                                           : uint8_t(64 + from[b] - plan.winB[j]);
        }
    }
    return plan;
}

// Every byte of a block lies in one of its two windows.
constexpr bool PlanCovers(const BlockPlan& plan, bool pairs) {
    for (int j = 0; j < 3; ++j) {
        for (int b = 0; b < 64; ++b) {
            const int i = (64 * j + b) / 3;
            const uint32_t want = uint32_t(3 * (pairs ? 31 - i / 2 : 63 - i) + (64 * j + b) % 3);
            const uint32_t idx = plan.index[j][b];
            const uint32_t got = idx < 64 ? plan.winA[j] + idx : plan.winB[j] + idx - 64;
            if (idx >= 128 || got != want || plan.winB[j] + 64 > plan.srcBytes) {
                return false;
            }
        }
    }
    return true;
}

constexpr BlockPlan kReversePlan = MakeBlockPlan(false);
constexpr BlockPlan kPairsPlan = MakeBlockPlan(true);
static_assert(PlanCovers(kReversePlan, false) && PlanCovers(kPairsPlan, true));

// Output pixels k .. k+63 of a row whose map has the shape of plan (for pairs, k even). The
// block's source bytes start at map[k + 63]; false (nothing written) when they do not all lie
// inside [0, avail).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline bool PermuteBlockAvx512(
    uint8_t* out, const uint8_t* in, size_t avail, const uint32_t* map, size_t k,
    const BlockPlan& plan) {
    const size_t from = map[k + 63];
    if (from + plan.srcBytes > avail) {
        return false;
    }
    const uint8_t* src = in + from;
    uint8_t* dst = out + 3 * k;
    for (int j = 0; j < 3; ++j) {
        const __m512i idx = _mm512_loadu_si512(plan.index[j]);
        const __m512i v = _mm512_permutex2var_epi8(_mm512_loadu_si512(src + plan.winA[j]), idx,
                                                   _mm512_loadu_si512(src + plan.winB[j]));
        _mm512_storeu_si512(dst + 64 * ptrdiff_t{j}, v);
    }
    return true;
}

// A whole row of the plan's shape, n >= 65. Blocks follow one another from the row's start;
// the last one ends at the row's end (one pixel short for pairs of an odd-length row) and may
// overlap the one before it, which wrote the very same bytes. False when a block's source
// would leave the readable area; the row is then partly written and the caller redoes it.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) bool PermuteRowAvx512(
    uint8_t* out, const uint8_t* in, size_t avail, const uint32_t* map, size_t n,
    const BlockPlan& plan) {
    const bool pairs = plan.srcBytes == kPairsPlan.srcBytes;
    // Blocks of pairs start on the first of a pair; the last block ends on n or n - 1.
    const size_t last = pairs ? (n - 64) & ~size_t{1} : n - 64;
    if (!PermuteBlockAvx512(out, in, avail, map, 0, plan) ||
        !PermuteBlockAvx512(out, in, avail, map, last, plan)) {
        return false;
    }
    for (size_t k = 64; k < last; k += 64) {
        if (!PermuteBlockAvx512(out, in, avail, map, k, plan)) {
            return false;
        }
    }
    if (last + 64 < n) {
        std::memcpy(out + 3 * (n - 1), in + map[n - 1], 3);
    }
    return true;
}

bool HaveAvx512Vbmi() {
    static const bool bHave = __builtin_cpu_supports("avx512f") &&
                              __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vbmi");
    return bHave;
}
#endif  // ZOLV_DRAW_AVX512
#endif

// Pixels [begin, end) of one output row: out[k] = the pixel at byte map[k] of in, where
// avail bytes are readable from in. Copying 4 bytes per pixel is faster than 3; the extra
// byte lands on the next pixel, which is written right after. The range's last pixel, and
// any source pixel that ends the readable area, use exact 3-byte copies.
void CopyPixels(uint8_t* out, const uint8_t* in, size_t avail, const uint32_t* map, size_t begin,
                size_t end) {
    size_t k = begin;
    for (; k + 1 < end; ++k) {
        if (map[k] + 4 <= avail) {
            std::memcpy(out + k * 3, in + map[k], 4);
        } else {
            std::memcpy(out + k * 3, in + map[k], 3);
        }
    }
    for (; k < end; ++k) {
        std::memcpy(out + k * 3, in + map[k], 3);
    }
}

// before: readable bytes ahead of in (the row's offset in the pixel area).
void CopyRow(uint8_t* out, const uint8_t* in, size_t before, size_t avail, const uint32_t* map,
             size_t n, RowShape shape) {
#if defined(__x86_64__) && defined(__GNUC__)
#if defined(ZOLV_DRAW_AVX512)
    if (shape != RowShape::kGeneral && n >= 65 && HaveAvx512Vbmi() &&
        PermuteRowAvx512(out, in, avail, map, n,
                         shape == RowShape::kReversed ? kReversePlan : kPairsPlan)) {
        return;
    }
#endif
    if (shape == RowShape::kReversed && HaveSsse3()) {
        size_t begin = 0;
        const size_t end = ReverseRowSsse3(out, in, before, avail, map, n, &begin);
        CopyPixels(out, in, avail, map, 0, begin);  // also restores the byte before begin
        CopyPixels(out, in, avail, map, end, n);
        return;
    }
    if (shape == RowShape::kReversedPairs && HaveSsse3()) {
        const size_t done = ReversePairsSsse3(out, in, avail, map, n);
        CopyPixels(out, in, avail, map, done, n);
        return;
    }
#else
    (void)shape;
    (void)before;
#endif
    CopyPixels(out, in, avail, map, 0, n);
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
        CopyRow(out, src.data + rowStart, rowStart, src.bytes - rowStart, m_colMap.data(), n,
                shape);
        prevRow = srcRow;
        prevOut = out;
    }
    AddDirty(x0, y0, x1, y1);
}
