// What the colouring and whole-frame harnesses both set up from an input: the depth table and
// how much of the source pixel area an input's header can make the viewer read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "camera/Records.h"

// Bytes of the source pixel area the raw views may read for a header of width x height: every
// claimed sample at 16 bits, never past the pixel area. The rest of the area stays zero, so
// there is no need to write it for every input.
inline size_t RawViewBytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const uint64_t samples = uint64_t(width) * uint64_t(height);
    return size_t(std::min<uint64_t>(2 * samples, kFramePixelBytes));
}

// Entry k = (k even ? even : odd) + k * step, wrapping: a few numbers give tables that rise,
// fall, alternate or stand still.
inline void FillLinearTable(ZdTable& table, uint32_t even, uint32_t odd, uint32_t step) {
    for (uint32_t k = 0; k < uint32_t(kZdTableSize); ++k) {
        const uint32_t base = k % 2 == 0 ? even : odd;
        table[k] = static_cast<int32_t>(base + k * step);
    }
}
