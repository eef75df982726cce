// Colour kernels with AVX-512 VBMI (this file is built for it): 8-bit samples, whose 256-entry
// tables fit in registers. Byte permutations look a channel up for 64 samples with two
// instructions and interleave the channels into 192 bytes of pixels; masked loads and stores
// keep every row end exact. Larger tables are the AVX2 forms' (docs/performance.md).
#include <immintrin.h>

#include "pipeline/simd/ColourForms.h"

namespace {

// The first n of 64 lanes.
__mmask64 FirstBytes(size_t n) {
    return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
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

// No forms for depths or 16-bit samples: the AVX2 ones (32-byte stores) measured faster than
// these with 64-byte permuted stores on both processor families (docs/performance.md).
const ColourKernels g_colourAvx512 = {nullptr, nullptr, nullptr,      nullptr,
                                      nullptr, &Bytes,  &BytesKeeping};
