// Stretch kernels with AVX-512 VBMI (this file is built for it): 21 pixels (63 bytes) of
// source per masked load, reversed (or doubled and reversed) by byte permutations of that one
// register. Each source byte is loaded once; two-register permutations over overlapping
// windows of a larger block measured twice as slow on AMD processors.
#include <immintrin.h>

#include <cstring>

#include "platform/simd/StretchLevelTables.h"

namespace {

constexpr size_t kBlock = 21;  // source pixels per register: 63 of its 64 bytes

// Output byte b of register j (of `count`) shows which byte of the block's 63.
struct BlockPlan {
    uint8_t index[2][64];
};

// One to one: output pixel i shows block pixel 20 - i (register 0 only, byte 63 unused).
// Doubled: output pixel i shows block pixel 20 - i / 2 (42 pixels, 126 bytes in two registers).
constexpr BlockPlan MakePlan(bool bDoubled) {
    BlockPlan plan{};
    for (int j = 0; j < 2; ++j) {
        for (int b = 0; b < 64; ++b) {
            const int o = 64 * j + b;
            const int pixel = o / 3;
            const int shown = bDoubled ? 20 - pixel / 2 : 20 - pixel;
            plan.index[j][b] = shown >= 0 ? static_cast<uint8_t>(3 * shown + o % 3) : 0;
        }
    }
    return plan;
}

constexpr BlockPlan kReversePlan = MakePlan(false);
constexpr BlockPlan kPairsPlan = MakePlan(true);
static_assert(kReversePlan.index[0][0] == 60 && kReversePlan.index[0][62] == 2);
static_assert(kPairsPlan.index[0][0] == 60 && kPairsPlan.index[1][61] == 2);

constexpr __mmask64 kBlockBytes = ~__mmask64{0} >> 1;  // 63 bytes

__m512i LoadBlock(const uint8_t* src) {
    return _mm512_maskz_loadu_epi8(kBlockBytes, src);
}

// The zero-masked form: the plain one starts from an undefined register, which some compilers
// warn about.
__m512i Permute(const __m512i& index, const __m512i& block) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, block);
}

void Copy3(uint8_t* out, const uint8_t* in) {
    std::memcpy(out, in, 3);
}

// Rows shorter than a block (views clipped to a sliver), pixel by pixel.
void ReverseShort(uint8_t* out, const uint8_t* src, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        Copy3(out + 3 * k, src + 3 * (n - 1 - k));
    }
}

void PairsShort(uint8_t* out, const uint8_t* src, size_t n) {
    const size_t m = (n + 1) / 2;
    for (size_t k = 0; k < n; ++k) {
        Copy3(out + 3 * k, src + 3 * (m - 1 - k / 2));
    }
}

// Blocks from the row's start; each stores 64 bytes, the last of which the next block
// rewrites. The last block ends at the row's end exactly (a masked store) and may overlap the
// one before, which wrote the very same bytes.
void Reverse(uint8_t* out, const uint8_t* src, size_t n) {
    if (n < kBlock) {
        ReverseShort(out, src, n);
        return;
    }
    const __m512i index = _mm512_loadu_si512(kReversePlan.index[0]);
    for (size_t k = 0; k + kBlock < n; k += kBlock) {
        const __m512i block = LoadBlock(src + 3 * (n - kBlock - k));
        _mm512_storeu_si512(out + 3 * k, Permute(index, block));
    }
    _mm512_mask_storeu_epi8(out + 3 * (n - kBlock), kBlockBytes, Permute(index, LoadBlock(src)));
}

// Blocks of 42 output pixels start on the first of a pair; the second register stores 64
// bytes, the last two of which the next block rewrites. The last block starts at the even k0
// nearest below n - 42 and ends exactly; with an odd n it ends one short of the row, and the
// last pixel (the source's first, shown once) is copied alone.
void ReversePairs(uint8_t* out, const uint8_t* src, size_t n) {
    constexpr size_t kOut = 2 * kBlock;
    if (n < kOut) {
        PairsShort(out, src, n);
        return;
    }
    const size_t m = (n + 1) / 2;
    const __m512i index0 = _mm512_loadu_si512(kPairsPlan.index[0]);
    const __m512i index1 = _mm512_loadu_si512(kPairsPlan.index[1]);
    for (size_t k = 0; k + kOut < n; k += kOut) {
        const __m512i block = LoadBlock(src + 3 * (m - kBlock - k / 2));
        _mm512_storeu_si512(out + 3 * k, Permute(index0, block));
        _mm512_storeu_si512(out + 3 * k + 64, Permute(index1, block));
    }
    const size_t k0 = (n - kOut) & ~size_t{1};
    const __m512i block = LoadBlock(src + 3 * (m - kBlock - k0 / 2));
    _mm512_storeu_si512(out + 3 * k0, Permute(index0, block));
    _mm512_mask_storeu_epi8(out + 3 * k0 + 64, ~__mmask64{0} >> 2, Permute(index1, block));
    if (k0 + kOut < n) {
        Copy3(out + 3 * (n - 1), src);
    }
}

}  // namespace

const StretchKernels g_stretchAvx512 = {&Reverse, &ReversePairs, nullptr};
