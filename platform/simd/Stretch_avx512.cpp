// Stretch kernels with AVX-512 VBMI (this file is built for it): 64 output pixels per step,
// each 64-byte output register made by one two-register byte permutation of the source block.
#include <immintrin.h>

#include <cstring>

#include "platform/simd/StretchForms.h"

namespace {

// 64 output pixels (192 bytes, three registers) from one block of source bytes, each register
// gathered from at most two 64-byte windows of the block. pairs: every source pixel shown
// twice (32 source pixels, 96 bytes); otherwise one to one (64 source pixels, 192 bytes).
// Output pixel i shows source pixel 63 - i, or 31 - i / 2.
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

// Every byte of a block lies in one of its two windows, and both windows inside the block.
constexpr bool PlanCovers(const BlockPlan& plan, bool pairs) {
    for (int j = 0; j < 3; ++j) {
        for (int b = 0; b < 64; ++b) {
            const int i = (64 * j + b) / 3;
            const uint32_t want = uint32_t(3 * (pairs ? 31 - i / 2 : 63 - i) + (64 * j + b) % 3);
            const uint32_t idx = plan.index[j][b];
            const uint32_t got = idx < 64 ? plan.winA[j] + idx : plan.winB[j] + idx - 64;
            if (idx >= 128 || got != want || plan.winA[j] + 64 > plan.srcBytes ||
                plan.winB[j] + 64 > plan.srcBytes) {
                return false;
            }
        }
    }
    return true;
}

constexpr BlockPlan kReversePlan = MakeBlockPlan(false);
constexpr BlockPlan kPairsPlan = MakeBlockPlan(true);
static_assert(PlanCovers(kReversePlan, false) && PlanCovers(kPairsPlan, true));

// The plan's 64 output pixels at out from the block of source bytes at block.
inline void PermuteBlock(uint8_t* out, const uint8_t* block, const BlockPlan& plan) {
    for (int j = 0; j < 3; ++j) {
        const __m512i idx = _mm512_loadu_si512(plan.index[j]);
        const __m512i v = _mm512_permutex2var_epi8(_mm512_loadu_si512(block + plan.winA[j]), idx,
                                                   _mm512_loadu_si512(block + plan.winB[j]));
        _mm512_storeu_si512(out + 64 * j, v);
    }
}

void Copy3(uint8_t* out, const uint8_t* in) {
    std::memcpy(out, in, 3);
}

// Rows shorter than a block (only views clipped to a sliver have them), pixel by pixel.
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

// Blocks follow one another from the row's start; the last one ends at the row's end and may
// overlap the one before, which wrote the very same bytes.
void Reverse(uint8_t* out, const uint8_t* src, size_t n) {
    if (n < 64) {
        ReverseShort(out, src, n);
        return;
    }
    for (size_t k = 0; k + 64 <= n; k += 64) {
        PermuteBlock(out + 3 * k, src + 3 * (n - 64 - k), kReversePlan);
    }
    PermuteBlock(out + 3 * (n - 64), src, kReversePlan);
}

// Blocks start on the first pixel of a pair. The last one starts at the even k0 nearest below
// n - 64; with an odd n it ends one short of the row, and the last pixel (the source's
// first, shown once) is copied alone.
void ReversePairs(uint8_t* out, const uint8_t* src, size_t n) {
    if (n < 64) {
        PairsShort(out, src, n);
        return;
    }
    const size_t m = (n + 1) / 2;
    for (size_t k = 0; k + 64 <= n; k += 64) {
        PermuteBlock(out + 3 * k, src + 3 * (m - 32 - k / 2), kPairsPlan);
    }
    const size_t k0 = (n - 64) & ~size_t{1};
    PermuteBlock(out + 3 * k0, src + 3 * (m - 32 - k0 / 2), kPairsPlan);
    if (k0 + 64 < n) {
        Copy3(out + 3 * (n - 1), src);
    }
}

}  // namespace

const StretchKernels g_stretchAvx512 = {&Reverse, &ReversePairs, nullptr};
