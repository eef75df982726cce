// Colour kernels with SSSE3 and SSE4.1 (this file is built for them). Table indices are worked
// out eight at a time, colours looked up one at a time into a small buffer (a gather would be
// no faster on most processors, and many have none), then packed from four bytes to three by
// byte shuffles.
#include <immintrin.h>

#include <cstring>

#include "pipeline/simd/ColourChunkLoops.h"
#include "pipeline/simd/ColourLevelTables.h"

namespace {

__m128i Load128(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
void Store128(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Colours c[0 .. count) as pixels at out, exactly 3 * count bytes, and up to
// slack bytes past them that later pixels overwrite.
void Pack(uint8_t* out, const uint32_t* c, size_t count, size_t slack) {
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const size_t room = 3 * count + slack;
    size_t i = 0;
    for (; i + 4 <= count && 3 * i + 16 <= room; i += 4) {
        Store128(out + 3 * i, _mm_shuffle_epi8(Load128(c + i), pack));
    }
    for (; i < count; ++i) {
        std::memcpy(out + 3 * i, c + i, 3);
    }
}

// Colours c[0 .. count) each shown twice: 2 * count pixels, less one when bOdd, exactly.
void PackDoubled(uint8_t* out, const uint32_t* c, size_t count, bool bOdd) {
    // Four colours make eight pixels: sixteen bytes, then eight.
    const __m128i head = _mm_setr_epi8(0, 1, 2, 0, 1, 2, 4, 5, 6, 4, 5, 6, 8, 9, 10, 8);
    const __m128i tail =
        _mm_setr_epi8(9, 10, 12, 13, 14, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const size_t whole = bOdd ? count - 1 : count;  // colours shown twice in full
    size_t i = 0;
    for (; i + 4 <= whole; i += 4) {
        const __m128i v = Load128(c + i);
        Store128(out + 6 * i, _mm_shuffle_epi8(v, head));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6 * i + 16), _mm_shuffle_epi8(v, tail));
    }
    for (; i < count; ++i) {
        std::memcpy(out + 6 * i, c + i, 3);
        if (i < whole) {
            std::memcpy(out + 6 * i + 3, c + i, 3);
        }
    }
}

// DepthIndex of eight samples: v - 1 wraps 0 to 65535, then the minimum with lim.
__m128i DepthIndex8(const uint16_t* in, __m128i lim) {
    return _mm_min_epu16(_mm_sub_epi16(Load128(in), _mm_set1_epi16(1)), lim);
}

void DepthIndices(uint16_t* index, const uint16_t* in, size_t count, uint32_t lim) {
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(lim));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Store128(index + i, DepthIndex8(in + i, limit));
    }
    for (; i < count; ++i) {
        index[i] = DepthIndex(in[i], lim);
    }
}

uint32_t FourSamples(const uint8_t* in) {
    uint32_t s;
    std::memcpy(&s, in, sizeof s);
    return s;
}

#if !defined(__i386__)
// Four samples' colours (a word of samples) looked up straight into the lanes of a vector
// register. The word is shifted by 16 halfway, so that the samples come from byte registers.
inline __m128i FourColours(const uint32_t* colourOf, uint32_t s) {
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(colourOf[s & 255]));
    v = _mm_insert_epi32(v, static_cast<int>(colourOf[(s >> 8) & 255]), 1);
    s >>= 16;
    v = _mm_insert_epi32(v, static_cast<int>(colourOf[s & 255]), 2);
    return _mm_insert_epi32(v, static_cast<int>(colourOf[s >> 8]), 3);
}

// Sixteen pixels a step, exactly 48 bytes in three stores, each joined from two groups of four
// colours by two shuffles; each word of samples is read just before its lookups. Returns how
// many samples it did.
size_t BytesBySixteen(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    const __m128i aTo0 = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i bTo0 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4);
    const __m128i bTo1 = _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i cTo1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9);
    const __m128i cTo2 =
        _mm_setr_epi8(10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i dTo2 = _mm_setr_epi8(-1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14);
    size_t p = 0;
    for (; p + 16 <= n; p += 16) {
        uint8_t* const o = out + 3 * p;
        const __m128i a = FourColours(colourOf, FourSamples(in + p));
        const __m128i b = FourColours(colourOf, FourSamples(in + p + 4));
        Store128(o, _mm_or_si128(_mm_shuffle_epi8(a, aTo0), _mm_shuffle_epi8(b, bTo0)));
        const __m128i c = FourColours(colourOf, FourSamples(in + p + 8));
        Store128(o + 16, _mm_or_si128(_mm_shuffle_epi8(b, bTo1), _mm_shuffle_epi8(c, cTo1)));
        const __m128i d = FourColours(colourOf, FourSamples(in + p + 12));
        Store128(o + 32, _mm_or_si128(_mm_shuffle_epi8(c, cTo2), _mm_shuffle_epi8(d, dTo2)));
    }
    return p;
}
#endif

// 8-bit samples. 64-bit code takes sixteen pixels a step (above), about a quarter faster than
// four a step on an AVX2 processor. 32-bit code, with eight vector registers and seven general
// ones, spills in that loop and measured slower than four a step, so it takes only these: four
// colours looked up into vector registers, joined by two unpacks and packed to twelve bytes by
// one shuffle (a 16-byte store whose last four bytes the next store writes again); the last
// pixels take exact three-byte stores (docs/performance.md).
void Bytes(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
#if defined(__i386__)
    size_t p = 0;
#else
    size_t p = BytesBySixteen(out, in, n, colourOf);
#endif
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const auto colour = [colourOf](uint32_t sample) {
        return _mm_cvtsi32_si128(static_cast<int>(colourOf[sample]));
    };
    for (; p + 8 <= n; p += 4) {
        const uint32_t s = FourSamples(in + p);
        const __m128i c01 = _mm_unpacklo_epi32(colour(s & 255), colour((s >> 8) & 255));
        const __m128i c23 = _mm_unpacklo_epi32(colour((s >> 16) & 255), colour(s >> 24));
        Store128(out + 3 * p, _mm_shuffle_epi8(_mm_unpacklo_epi64(c01, c23), pack));
    }
    for (; p < n; ++p) {
        std::memcpy(out + 3 * p, colourOf + in[p], 3);
    }
}

}  // namespace

// The 16-bit raw views' kernels have no SSE form: looked up and packed this way they measured
// slower than the plain C++ forms (docs/performance.md).
const ColourKernels g_colourSse = {&DepthRowChunks<&DepthIndices, &Pack>,
                                   &DepthPairRowsChunks<&DepthIndices, &PackDoubled>,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   &Bytes,
                                   nullptr};
