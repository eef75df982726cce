// What the vector colour files share: tables looked up a chunk at a time, and the depth
// kernels' loops over chunks, each with the file's own index and pack steps. In an unnamed
// namespace on purpose: every level's file compiles its own copy for its level, and no copy can
// be linked in place of another file's (tests/simd_objects.sh checks).
#pragma once

#include <cstddef>
#include <cstdint>

namespace {

// Pixels (or samples) whose indices, colours and pixels are made in three passes. Long passes
// keep each load far behind the stores it reads: a vector load of colours stored one at a time
// just before waits until they have all reached the cache.
constexpr size_t kChunk = 1024;

// colours[i] = table[index[i]], one entry at a time: on many processors that is as fast as a
// gather or faster (docs/performance.md). Unrolled, since the loop's own counting would
// otherwise cost as much as the lookups, and never made a gather by the compiler.
inline void LookUp(uint32_t* colours, const uint16_t* index, size_t count, const uint32_t* table) {
#if defined(__clang__)
#pragma clang loop vectorize(disable) unroll_count(8)
#else
#pragma GCC unroll 8
#endif
    for (size_t i = 0; i < count; ++i) {
        colours[i] = table[index[i]];
    }
}

// Samples with no table entry of their own (no measurement, or at or past the limit) all show
// shown[lim]: in the segmentation view that is everything behind the picked depth, most of the
// picture. A run of kRun of them is filled with that colour instead of looked up one by one; a
// run with any other index costs one vector compare more.
constexpr size_t kRun = 64;

inline bool AllPast(const uint16_t* index, uint16_t lim) {
    unsigned differ = 0;
    for (size_t k = 0; k < kRun; ++k) {
        differ |= static_cast<unsigned>(index[k] ^ lim);
    }
    return differ == 0;
}

// LookUp for depth indices, which are at most lim.
inline void LookUpDepths(uint32_t* colours, const uint16_t* index, size_t count,
                         const uint32_t* shown, uint32_t lim) {
    const auto past = static_cast<uint16_t>(lim);
    const uint32_t pastColour = shown[lim];
    size_t i = 0;
    for (; i + kRun <= count; i += kRun) {
        if (AllPast(index + i, past)) {
            for (size_t k = 0; k < kRun; ++k) {
                colours[i + k] = pastColour;
            }
        } else {
#if defined(__clang__)
#pragma clang loop vectorize(disable) unroll_count(8)
#else
#pragma GCC unroll 8
#endif
            for (size_t k = 0; k < kRun; ++k) {
                colours[i + k] = shown[index[i + k]];
            }
        }
    }
    LookUp(colours + i, index + i, count - i, shown);
}

// The depth kernels' DepthIndex for one sample: v - 1 wraps 0 to 65535, then the minimum with
// lim.
inline uint16_t DepthIndex(uint16_t v, uint32_t lim) {
    const uint16_t i = static_cast<uint16_t>(v - 1u);
    return i < lim ? i : static_cast<uint16_t>(lim);
}

// depthRow over chunks: Indices(index, in, count, lim), then Pack(out, colours, count, slack)
// with slack the bytes of later pixels it may write ahead into.
template <auto Indices, auto Pack>
void DepthRowChunks(uint8_t* out, const uint16_t* in, size_t n, const uint32_t* shown,
                    uint32_t lim) {
    uint16_t index[kChunk];
    uint32_t colours[kChunk];
    for (size_t p = 0; p < n; p += kChunk) {
        const size_t count = n - p < kChunk ? n - p : kChunk;
        Indices(index, in + p, count, lim);
        LookUpDepths(colours, index, count, shown, lim);
        Pack(out + 3 * p, colours, count, 3 * (n - p - count));
    }
}

// depthPairRows over chunks of samples: PackDoubled(out, colours, count, bOdd) writes each
// colour twice, the last one once when bOdd.
template <auto Indices, auto PackDoubled>
void DepthPairRowsChunks(uint8_t* row, uint8_t* row2, const uint16_t* in, size_t n,
                         const uint32_t* shown, uint32_t lim) {
    uint16_t index[kChunk];
    uint32_t colours[kChunk];
    const size_t samples = (n + 1) / 2;
    for (size_t x = 0; x < samples; x += kChunk) {
        const size_t count = samples - x < kChunk ? samples - x : kChunk;
        const bool bOdd = x + count == samples && n % 2 != 0;
        Indices(index, in + x, count, lim);
        LookUpDepths(colours, index, count, shown, lim);
        PackDoubled(row + 6 * x, colours, count, bOdd);
        if (row2 != nullptr) {
            PackDoubled(row2 + 6 * x, colours, count, bOdd);
        }
    }
}

}  // namespace
