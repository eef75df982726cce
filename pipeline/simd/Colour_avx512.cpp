// Colour kernels with AVX-512 VBMI (this file is built for it). Byte permutations across
// whole registers pack 64 colours into 192 bytes of pixels with three instructions, and look
// up a 256-entry table of bytes with two; masked loads and stores keep every row end exact.
// Larger tables are looked up one entry at a time: gathers are slow on some processors
// (docs/performance.md).
#include <immintrin.h>

#include <cstring>

#include "pipeline/simd/ColourChunks.h"
#include "pipeline/simd/ColourForms.h"

namespace {

// Byte b of output register j (of three) made by a two-register permutation whose first
// register is the window starting at byte winStart[j].
struct PackPlan {
    uint32_t winStart[3];
    uint8_t index[3][64];
};

// 64 colours (256 bytes, four registers) into 64 pixels: output byte o takes byte o % 3 of
// colour o / 3.
constexpr PackPlan MakePackPlan() {
    PackPlan plan{};
    for (int j = 0; j < 3; ++j) {
        plan.winStart[j] = 64 * j;
        for (int b = 0; b < 64; ++b) {
            const int o = 64 * j + b;
            const int colour = o / 3;
            plan.index[j][b] = static_cast<uint8_t>(4 * colour + o % 3 - plan.winStart[j]);
        }
    }
    return plan;
}

constexpr bool PlanFits(const PackPlan& plan) {
    for (const auto& row : plan.index) {
        for (const uint8_t i : row) {
            if (i >= 128) {
                return false;
            }
        }
    }
    return true;
}

constexpr PackPlan kPackPlan = MakePackPlan();
static_assert(PlanFits(kPackPlan));

// The first n of 64 lanes (bytes or words).
__mmask64 FirstBytes(size_t n) {
    return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}
__mmask32 FirstWords(size_t n) {
    return n >= 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1;
}

// Three output registers as the first `bytes` bytes (at most 192) at out.
void StoreThree(uint8_t* out, const __m512i (&v)[3], size_t bytes) {
    for (size_t j = 0; j < 3; ++j) {
        const size_t at = 64 * j;
        if (bytes >= at + 64) {
            _mm512_storeu_si512(out + at, v[j]);
        } else if (bytes > at) {
            _mm512_mask_storeu_epi8(out + at, FirstBytes(bytes - at), v[j]);
        }
    }
}

// The four registers of colours permuted by plan.
void Permute(__m512i (&v)[3], const __m512i* c, const PackPlan& plan) {
    for (int j = 0; j < 3; ++j) {
        const int w = static_cast<int>(plan.winStart[j] / 64);
        v[j] = _mm512_permutex2var_epi8(c[w], _mm512_loadu_si512(plan.index[j]), c[w + 1]);
    }
}

// Colours c[0 .. count) as pixels at out, exactly; the buffer holds a multiple of 64.
void Pack(uint8_t* out, const uint32_t* c, size_t count) {
    for (size_t i = 0; i < count; i += 64) {
        const __m512i colours[4] = {_mm512_loadu_si512(c + i), _mm512_loadu_si512(c + i + 16),
                                    _mm512_loadu_si512(c + i + 32), _mm512_loadu_si512(c + i + 48)};
        __m512i v[3];
        Permute(v, colours, kPackPlan);
        StoreThree(out + 3 * i, v, 3 * (count - i < 64 ? count - i : 64));
    }
}

// Indices of count 16-bit words at in, 32 at a time by op; masked loads read
// nothing past the last word.
template <typename Op>
void Indices(uint16_t* index, const void* in, size_t count, Op op) {
    const auto* words = static_cast<const uint8_t*>(in);
    for (size_t i = 0; i < count; i += 32) {
        const __mmask32 m = FirstWords(count - i);
        _mm512_mask_storeu_epi16(index + i, m, op(_mm512_maskz_loadu_epi16(m, words + 2 * i)));
    }
}

// Every chunk of n pixels: indices of its words, lookups, packing.
template <typename Op>
void Indexed(uint8_t* out, const void* in, size_t n, const uint32_t* table, Op op) {
    uint16_t index[kChunk];
    uint32_t colours[kChunk];
    const auto* words = static_cast<const uint8_t*>(in);
    for (size_t p = 0; p < n; p += kChunk) {
        const size_t count = n - p < kChunk ? n - p : kChunk;
        Indices(index, words + 2 * p, count, op);
        LookUp(colours, index, count, table);
        Pack(out + 3 * p, colours, count);
    }
}

void WordsClamped(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    Indexed(out, in, n, colourOf,
            [](__m512i d) { return _mm512_min_epu16(d, _mm512_set1_epi16(16383)); });
}

void WordsShifted(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    Indexed(out, in, n, colourOf, [](__m512i d) { return _mm512_srli_epi16(d, 6); });
}

// A 256-entry byte table in four registers: byte i of the table for every index byte i.
struct CByteTable {
    __m512i m_part[4];

    explicit CByteTable(const uint8_t* bytes) {
        for (size_t i = 0; i < 4; ++i) {
            m_part[i] = _mm512_loadu_si512(bytes + 64 * i);
        }
    }

    // The high bit of an index picks between two 128-byte halves.
    __m512i operator()(__m512i index, __mmask64 high) const {
        const __m512i lo = _mm512_permutex2var_epi8(m_part[0], index, m_part[1]);
        const __m512i hi = _mm512_permutex2var_epi8(m_part[2], index, m_part[3]);
        return _mm512_mask_blend_epi8(high, lo, hi);
    }
};

// For output register j: which pixel each byte belongs to, and which bytes are red.
struct InterleavePlan {
    uint8_t blueGreen[3][64];  // < 64: blue of that pixel, else green of pixel - 64
    uint8_t pixel[3][64];
    uint64_t red[3];
};

constexpr InterleavePlan MakeInterleavePlan() {
    InterleavePlan plan{};
    for (int j = 0; j < 3; ++j) {
        for (int b = 0; b < 64; ++b) {
            const int o = 64 * j + b;
            const int pixel = o / 3;
            plan.pixel[j][b] = static_cast<uint8_t>(pixel);
            plan.blueGreen[j][b] = static_cast<uint8_t>(o % 3 == 1 ? 64 + pixel : pixel);
            if (o % 3 == 2) {
                plan.red[j] |= uint64_t{1} << b;
            }
        }
    }
    return plan;
}

constexpr InterleavePlan kInterleave = MakeInterleavePlan();

// 8-bit samples: the table split into one byte table per channel (and one saying which
// entries keep their pixel), 64 samples looked up per register, the three channels then
// interleaved into 192 bytes of pixels.
template <bool bKeeping>
void ByteSamples(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    uint8_t channel[4][256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = colourOf[i];
        channel[0][i] = static_cast<uint8_t>(c);
        channel[1][i] = static_cast<uint8_t>(c >> 8);
        channel[2][i] = static_cast<uint8_t>(c >> 16);
        channel[3][i] = c == kKeepColour ? 0xFF : 0;
    }
    const CByteTable blue(channel[0]), green(channel[1]), red(channel[2]), keep(channel[3]);
    for (size_t p = 0; p < n; p += 64) {
        const size_t count = n - p < 64 ? n - p : 64;
        const __m512i index = _mm512_maskz_loadu_epi8(FirstBytes(count), in + p);
        const __mmask64 high = _mm512_movepi8_mask(index);
        const __m512i b = blue(index, high);
        const __m512i g = green(index, high);
        const __m512i r = red(index, high);
        __m512i v[3];
        __mmask64 write[3];
        for (int j = 0; j < 3; ++j) {
            const __m512i bg =
                _mm512_permutex2var_epi8(b, _mm512_loadu_si512(kInterleave.blueGreen[j]), g);
            const __m512i pixel = _mm512_loadu_si512(kInterleave.pixel[j]);
            v[j] = _mm512_mask_permutexvar_epi8(bg, kInterleave.red[j], pixel, r);
            write[j] = ~__mmask64{0};
            if constexpr (bKeeping) {
                // The zero-masked form: the plain one starts from an undefined register, which
                // some compilers warn about.
                const __m512i kept =
                    _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pixel, keep(index, high));
                write[j] = ~_mm512_movepi8_mask(kept);
            }
        }
        uint8_t* at = out + 3 * p;
        const size_t bytes = 3 * count;
        for (size_t j = 0; j < 3; ++j) {
            if (bytes > 64 * j) {
                const __mmask64 m = write[j] & FirstBytes(bytes - 64 * j);
                _mm512_mask_storeu_epi8(at + 64 * j, m, v[j]);
            }
        }
    }
}

void Bytes(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    ByteSamples<false>(out, in, n, colourOf);
}

void BytesKeeping(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    ByteSamples<true>(out, in, n, colourOf);
}

}  // namespace

// No forms for small-image depths: the AVX2 ones (32-byte stores) measured faster than these
// with 64-byte permuted stores (docs/performance.md).
const ColourKernels g_colourAvx512 = {nullptr,       nullptr, nullptr,      &WordsClamped,
                                      &WordsShifted, &Bytes,  &BytesKeeping};
