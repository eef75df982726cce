// Colour kernels with AVX-512 VBMI (this file is built for it). 8-bit samples, whose 256-entry
// tables fit in registers: byte permutations look a channel up for 64 samples with two
// instructions and interleave the channels into 192 bytes of pixels. Larger tables (depths,
// 16-bit samples): gathers fetch 16 colours at a time, and byte permutations pack them into
// pixels. Gathers are fast on some processors and slower than the AVX2 forms' loads one at a
// time on others; the dispatch times both and takes the faster (docs/performance.md). Masked
// loads and stores keep every row end exact.
#include <immintrin.h>

#include "pipeline/simd/ColourLevelTables.h"

namespace {

// The first n of 64 lanes (bytes or words).
__mmask64 FirstBytes(size_t n) {
    return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}
__mmask32 FirstWords(size_t n) {
    return n >= 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1;
}

// The zero-masked forms of these instructions: the plain ones start from an undefined register,
// which some compilers warn about once inlined.
constexpr __mmask16 kAll16 = 0xFFFF;

// table[index] for 16 indices of 32 bits.
__m512i Gather(__m512i index, const uint32_t* table) {
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll16, index, table, 4);
}

// Words 0..15 (half 0) or 16..31 (half 1) of v, widened to 32 bits.
template <int kHalf>
__m512i Widen(__m512i v) {
    return _mm512_maskz_cvtepu16_epi32(kAll16, _mm512_maskz_extracti64x4_epi64(0xF, v, kHalf));
}

// Output byte b of register j (of three, 192 bytes of pixels) as a two-register byte
// permutation.
using PackPlan = uint8_t[3][64];

// 64 colours (four registers) into 64 pixels: output byte o takes byte o % 3 of colour o / 3,
// and register j reads colour registers j and j + 1.
struct CPackPlans {
    PackPlan four;
    PackPlan doubled;  // 32 colours (two registers), each twice: byte o % 3 of colour o / 6
};

constexpr CPackPlans MakePackPlans() {
    CPackPlans plans{};
    for (int j = 0; j < 3; ++j) {
        for (int b = 0; b < 64; ++b) {
            const int o = 64 * j + b;
            plans.four[j][b] = static_cast<uint8_t>(4 * (o / 3) + o % 3 - 64 * j);
            plans.doubled[j][b] = static_cast<uint8_t>(4 * (o / 6) + o % 3);
        }
    }
    return plans;
}

constexpr bool PlanFits(const PackPlan& plan) {
    for (const auto& row : plan) {
        for (const uint8_t i : row) {
            if (i >= 128) {
                return false;
            }
        }
    }
    return true;
}

constexpr CPackPlans kPackPlans = MakePackPlans();
static_assert(PlanFits(kPackPlans.four) && PlanFits(kPackPlans.doubled));

// A plan's permutations in registers, loaded once per call.
struct CPacker {
    __m512i m_index[3];

    explicit CPacker(const PackPlan& plan) {
        for (int j = 0; j < 3; ++j) {
            m_index[j] = _mm512_loadu_si512(plan[j]);
        }
    }
    // Register j from colour registers a and b.
    __m512i operator()(int j, __m512i a, __m512i b) const {
        return _mm512_permutex2var_epi8(a, m_index[j], b);
    }
};

// Three output registers at out.
void StoreAll(uint8_t* out, const __m512i (&v)[3]) {
    _mm512_storeu_si512(out, v[0]);
    _mm512_storeu_si512(out + 64, v[1]);
    _mm512_storeu_si512(out + 128, v[2]);
}

// The first `bytes` bytes (fewer than 192) of three output registers at out: a row's end.
void StoreEnd(uint8_t* out, const __m512i (&v)[3], size_t bytes) {
    for (size_t j = 0; j < 3; ++j) {
        const size_t at = 64 * j;
        if (bytes >= at + 64) {
            _mm512_storeu_si512(out + at, v[j]);
        } else if (bytes > at) {
            _mm512_mask_storeu_epi8(out + at, FirstBytes(bytes - at), v[j]);
        }
    }
}

// The 32 colours of 32 depth samples, as two registers of 16. Every sample is gathered, also
// where a whole register takes shown[lim]: skipping those gathers (a branch, or a mask) measured
// slower or no faster.
struct CDepthGather {
    __m512i m_limit;
    const uint32_t* m_shown;

    CDepthGather(const uint32_t* shown, uint32_t lim)
        : m_limit(_mm512_set1_epi16(static_cast<int16_t>(lim))), m_shown(shown) {}

    // v: samples; the index is v - 1 (0 wraps to 65535), then at most lim.
    void operator()(__m512i v, __m512i& lo, __m512i& hi) const {
        const __m512i index = _mm512_min_epu16(_mm512_sub_epi16(v, _mm512_set1_epi16(1)), m_limit);
        lo = Gather(Widen<0>(index), m_shown);
        hi = Gather(Widen<1>(index), m_shown);
    }
};

// Both rows of a block row: 32 samples make 64 pixels. At the row's end a lane past the last
// sample loads 0, whose index is lim.
void DepthPairRows(uint8_t* row, uint8_t* row2, const uint16_t* in, size_t n, const uint32_t* shown,
                   uint32_t lim) {
    const CDepthGather colours(shown, lim);
    const CPacker pack(kPackPlans.doubled);
    size_t x = 0;
    for (; 2 * x + 64 <= n; x += 32) {
        __m512i lo, hi;
        colours(_mm512_loadu_si512(in + x), lo, hi);
        const __m512i v[3] = {pack(0, lo, hi), pack(1, lo, hi), pack(2, lo, hi)};
        StoreAll(row + 6 * x, v);
        if (row2 != nullptr) {
            StoreAll(row2 + 6 * x, v);
        }
    }
    if (2 * x < n) {
        __m512i lo, hi;
        colours(_mm512_maskz_loadu_epi16(FirstWords((n + 1) / 2 - x), in + x), lo, hi);
        const __m512i v[3] = {pack(0, lo, hi), pack(1, lo, hi), pack(2, lo, hi)};
        StoreEnd(row + 6 * x, v, 3 * (n - 2 * x));
        if (row2 != nullptr) {
            StoreEnd(row2 + 6 * x, v, 3 * (n - 2 * x));
        }
    }
}

// 16-bit samples at any address, 64 at a time: indices by op, four gathers, packing. At the
// row's end a lane past the last sample is 0, index 0.
template <typename Op>
void Words(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf, Op op) {
    const CPacker pack(kPackPlans.four);
    const auto pixels = [&](__m512i a, __m512i b, __m512i(&v)[3]) {
        a = op(a);
        b = op(b);
        const __m512i c0 = Gather(Widen<0>(a), colourOf), c1 = Gather(Widen<1>(a), colourOf);
        const __m512i c2 = Gather(Widen<0>(b), colourOf), c3 = Gather(Widen<1>(b), colourOf);
        v[0] = pack(0, c0, c1);
        v[1] = pack(1, c1, c2);
        v[2] = pack(2, c2, c3);
    };
    size_t p = 0;
    for (; p + 64 <= n; p += 64) {
        __m512i v[3];
        pixels(_mm512_loadu_si512(in + 2 * p), _mm512_loadu_si512(in + 2 * p + 64), v);
        StoreAll(out + 3 * p, v);
    }
    if (p < n) {
        const size_t count = n - p;
        const __m512i a = _mm512_maskz_loadu_epi16(FirstWords(count), in + 2 * p);
        const __m512i b = count > 32
                              ? _mm512_maskz_loadu_epi16(FirstWords(count - 32), in + 2 * p + 64)
                              : _mm512_setzero_si512();
        __m512i v[3];
        pixels(a, b, v);
        StoreEnd(out + 3 * p, v, 3 * count);
    }
}

void WordsClamped(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    Words(out, in, n, colourOf,
          [](__m512i d) { return _mm512_min_epu16(d, _mm512_set1_epi16(16383)); });
}

void WordsShifted(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    Words(out, in, n, colourOf, [](__m512i d) { return _mm512_srli_epi16(d, 6); });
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

// No forms for single depth rows or other block sizes: the AVX2 ones measured as fast.
const ColourKernels g_colourAvx512 = {nullptr,       &DepthPairRows, nullptr,      &WordsClamped,
                                      &WordsShifted, &Bytes,         &BytesKeeping};
