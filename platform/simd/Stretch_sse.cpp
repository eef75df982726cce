// Stretch kernels with SSSE3 (this file is built with -mssse3): five pixels per 16-byte
// shuffle, or ten doubled pixels from one load.
#include <immintrin.h>

#include <cstring>

#include "platform/simd/StretchLevelTables.h"

namespace {

void Copy3(uint8_t* out, const uint8_t* in) {
    std::memcpy(out, in, 3);
}

// Out pixels from k on, one at a time (the ends of a row).
void ReverseTail(uint8_t* out, const uint8_t* src, size_t n, size_t k) {
    for (; k < n; ++k) {
        Copy3(out + 3 * k, src + 3 * (n - 1 - k));
    }
}

void PairsTail(uint8_t* out, const uint8_t* src, size_t n, size_t k) {
    const size_t m = (n + 1) / 2;
    for (; k < n; ++k) {
        Copy3(out + 3 * k, src + 3 * (m - 1 - k / 2));
    }
}

// Block b shows source pixels lo .. lo + 4 backwards, lo = n - 5 - 5b; it loads the 16 bytes
// from one byte before them and stores 16 bytes whose last one (the next pixel's first byte)
// the next block or the tail rewrites. So a block needs a source byte before it and an output
// pixel after it: lo >= 1, which is 5b + 5 < n.
void Reverse(uint8_t* out, const uint8_t* src, size_t n) {
    const __m128i shuffle = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 0);
    size_t k = 0;
    for (; k + 5 < n; k += 5) {
        const uint8_t* from = src + 3 * (n - 5 - k) - 1;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k), _mm_shuffle_epi8(v, shuffle));
    }
    ReverseTail(out, src, n, k);
}

// Block b shows source pixels lo .. lo + 4 backwards, each twice (ten output pixels, 30
// bytes), lo = m - 5 - 5b, loaded from one byte before them; its two stores write 32 bytes,
// the last two on the next pixel. So lo >= 1 and at least one output pixel after the block.
void ReversePairs(uint8_t* out, const uint8_t* src, size_t n) {
    const size_t m = (n + 1) / 2;
    // Output byte o (pixel q = o / 3, channel o % 3) takes input byte 3 * (4 - q / 2) + o % 3 + 1.
    const __m128i lo = _mm_setr_epi8(13, 14, 15, 13, 14, 15, 10, 11, 12, 10, 11, 12, 7, 8, 9, 7);
    const __m128i hi = _mm_setr_epi8(8, 9, 4, 5, 6, 4, 5, 6, 1, 2, 3, 1, 2, 3, 0, 0);
    size_t k = 0;
    for (size_t j = 0; j + 5 < m && k + 10 < n; j += 5, k += 10) {
        const uint8_t* from = src + 3 * (m - 5 - j) - 1;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k), _mm_shuffle_epi8(v, lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * k + 16), _mm_shuffle_epi8(v, hi));
    }
    PairsTail(out, src, n, k);
}

}  // namespace

const StretchKernels g_stretchSse = {&Reverse, &ReversePairs, nullptr};
