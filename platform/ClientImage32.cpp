#include "platform/ClientImage32.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "platform/simd/CpuFeatures.h"
#define ZOLV_CLIENT32_SSSE3 1
#endif

// A pixel's three bytes are read as the low bytes of a little-endian word.
static_assert(std::endian::native == std::endian::little);

RECT ClipToImage(const CClientImage& image, const RECT& rc) {
    const RECT clipped{std::clamp<LONG>(rc.left, 0, image.Width()),
                       std::clamp<LONG>(rc.top, 0, image.Height()),
                       std::clamp<LONG>(rc.right, 0, image.Width()),
                       std::clamp<LONG>(rc.bottom, 0, image.Height())};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) {
        return RECT{0, 0, 0, 0};
    }
    return clipped;
}

namespace {

// Pixels x .. n - 1 of a row. Four pixels (twelve bytes) come from two overlapping 8-byte
// reads and go out as two 8-byte writes; reads stay within the row's bytes, so the last
// pixels are taken one by one.
void CopyRowFrom(const uint8_t* row, uint32_t* q, size_t n, size_t x, uint32_t high) {
    const uint64_t high2 = uint64_t{high} | (uint64_t{high} << 32);
    const uint8_t* p = row + 3 * x;
    for (; x + 5 <= n; x += 4, p += 12) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, p, sizeof a);      // pixels 0, 1 and part of 2
        std::memcpy(&b, p + 6, sizeof b);  // pixels 2, 3 and part of 4
        const uint64_t lo = (a & 0xFFFFFFu) | ((a << 8) & 0x00FFFFFF00000000u) | high2;
        const uint64_t hi = (b & 0xFFFFFFu) | ((b << 8) & 0x00FFFFFF00000000u) | high2;
        std::memcpy(q + x, &lo, sizeof lo);
        std::memcpy(q + x + 2, &hi, sizeof hi);
    }
    for (; x < n; ++x, p += 3) {
        q[x] = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | high;
    }
}

#if defined(ZOLV_CLIENT32_SSSE3)
// Eight pixels a step, four from each 16-byte read put in place by one byte shuffle; a read
// takes four bytes past its pixels, so it stops where fewer than 16 bytes of the row are left.
// Returns how many pixels it did.
__attribute__((target("ssse3"))) size_t ShuffleRow(const uint8_t* row, uint32_t* q, size_t n,
                                                   uint32_t high) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i top = _mm_set1_epi32(static_cast<int>(high));
    size_t x = 0;
    for (; x + 10 <= n; x += 8) {
        const uint8_t* p = row + 3 * x;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + x),
                         _mm_or_si128(_mm_shuffle_epi8(a, spread), top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + x + 4),
                         _mm_or_si128(_mm_shuffle_epi8(b, spread), top));
    }
    return x;
}
#endif

}  // namespace

void CopyAs32(const CClientImage& image, const RECT& rc, uint8_t alpha, uint32_t* dst,
              size_t dstStride) {
    if (dst == nullptr || rc.left < 0 || rc.top < 0 || rc.left >= rc.right || rc.top >= rc.bottom ||
        rc.right > image.Width() || rc.bottom > image.Height()) {
        return;
    }
    const size_t n = static_cast<size_t>(rc.right - rc.left);
    const uint32_t high = uint32_t{alpha} << 24;
#if defined(ZOLV_CLIENT32_SSSE3)
    static const bool s_bShuffle = ProcessCpu().Runs(SimdLevel::kSse);
    const bool bShuffle = s_bShuffle;
#endif
    for (LONG y = rc.top; y < rc.bottom; ++y) {
        const uint8_t* p = image.Data() +
                           static_cast<size_t>(y) * static_cast<size_t>(image.Stride()) +
                           static_cast<size_t>(rc.left) * 3;
        uint32_t* q = dst + static_cast<size_t>(y - rc.top) * dstStride;
        size_t x = 0;
#if defined(ZOLV_CLIENT32_SSSE3)
        if (bShuffle) {
            x = ShuffleRow(p, q, n, high);
        }
#endif
        CopyRowFrom(p, q, n, x, high);
    }
}
