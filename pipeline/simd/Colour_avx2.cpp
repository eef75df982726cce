// Colour kernels with AVX2 (this file is built for it). As the SSE forms, sixteen indices at a
// time and eight colours per 32-byte shuffle. No gathers: on many processors eight loads are
// faster than one eight-lane gather (docs/performance.md).
#include <immintrin.h>

#include <cstring>

#include "pipeline/simd/ColourChunkLoops.h"
#include "pipeline/simd/ColourLevelTables.h"

namespace {

__m256i Load256(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
void Store256(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}
void Store128(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Colours c[0 .. count) as pixels at out, exactly 3 * count bytes, and up to
// slack bytes past them that later pixels overwrite. Eight colours: a shuffle packs each half's
// four into its low twelve bytes, a permutation of words joins the halves.
void Pack(uint8_t* out, const uint32_t* c, size_t count, size_t slack) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const size_t room = 3 * count + slack;
    size_t i = 0;
    for (; i + 8 <= count && 3 * i + 32 <= room; i += 8) {
        const __m256i v =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Load256(c + i), pack), join);
        Store256(out + 3 * i, v);
    }
    for (; i < count; ++i) {
        std::memcpy(out + 3 * i, c + i, 3);
    }
}

// Colours c[0 .. count) each shown twice: 2 * count pixels, less one when bOdd, exactly. Eight
// colours make sixteen pixels, 48 bytes: the first 32 from colours 0 .. 5, the last 16 from
// colours 5 .. 7, each half shuffled from the four colours it needs.
void PackDoubled(uint8_t* out, const uint32_t* c, size_t count, bool bOdd) {
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 2, 3, 4, 5);
    const __m256i firstBytes = _mm256_setr_epi8(0, 1, 2, 0, 1, 2, 4, 5, 6, 4, 5, 6, 8, 9, 10, 8,  //
                                                1, 2, 4, 5, 6, 4, 5, 6, 8, 9, 10, 8, 9, 10, 12, 13);
    const __m256i last = _mm256_setr_epi32(5, 6, 7, 7, 5, 6, 7, 7);
    const __m128i lastBytes = _mm_setr_epi8(2, 0, 1, 2, 4, 5, 6, 4, 5, 6, 8, 9, 10, 8, 9, 10);
    const size_t whole = bOdd ? count - 1 : count;  // colours shown twice in full
    size_t i = 0;
    for (; i + 8 <= whole; i += 8) {
        const __m256i v = Load256(c + i);
        Store256(out + 6 * i,
                 _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, first), firstBytes));
        Store128(out + 6 * i + 32,
                 _mm_shuffle_epi8(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, last)),
                                  lastBytes));
    }
    for (; i < count; ++i) {
        std::memcpy(out + 6 * i, c + i, 3);
        if (i < whole) {
            std::memcpy(out + 6 * i + 3, c + i, 3);
        }
    }
}

// DepthIndex sixteen samples at a time: v - 1 wraps 0 to 65535, then the minimum with lim.
void DepthIndices(uint16_t* index, const uint16_t* in, size_t count, uint32_t lim) {
    const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(lim));
    const __m256i one = _mm256_set1_epi16(1);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        Store256(index + i, _mm256_min_epu16(_mm256_sub_epi16(Load256(in + i), one), limit));
    }
    for (; i < count; ++i) {
        index[i] = DepthIndex(in[i], lim);
    }
}

// 16-bit samples at any address: indices sixteen at a time by op, the rest one at a time.
template <typename Op16, typename Op1>
void Words(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf, Op16 op16,
           Op1 op1) {
    uint16_t index[kChunk];
    uint32_t colours[kChunk];
    for (size_t p = 0; p < n; p += kChunk) {
        const size_t count = n - p < kChunk ? n - p : kChunk;
        const uint8_t* words = in + 2 * p;
        size_t i = 0;
        for (; i + 16 <= count; i += 16) {
            Store256(index + i, op16(Load256(words + 2 * i)));
        }
        for (; i < count; ++i) {
            uint16_t d;
            std::memcpy(&d, words + 2 * i, sizeof d);
            index[i] = op1(d);
        }
        LookUp(colours, index, count, colourOf);
        Pack(out + 3 * p, colours, count, 3 * (n - p - count));
    }
}

void WordsClamped(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    Words(
        out, in, n, colourOf,
        [](__m256i d) { return _mm256_min_epu16(d, _mm256_set1_epi16(16383)); },
        [](uint16_t d) { return d < 16383 ? d : static_cast<uint16_t>(16383); });
}

void WordsShifted(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    Words(
        out, in, n, colourOf, [](__m256i d) { return _mm256_srli_epi16(d, 6); },
        [](uint16_t d) { return static_cast<uint16_t>(d >> 6); });
}

}  // namespace

// No form for 8-bit samples: the plain C++ one, whose tables hold each colour ready-shifted
// into its place among four pixels, measured faster (docs/performance.md).
const ColourKernels g_colourAvx2 = {&DepthRowChunks<&DepthIndices, &Pack>,
                                    &DepthPairRowsChunks<&DepthIndices, &PackDoubled>,
                                    nullptr,
                                    &WordsClamped,
                                    &WordsShifted,
                                    nullptr,
                                    nullptr};
