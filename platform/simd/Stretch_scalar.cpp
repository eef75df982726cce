// Stretch kernels in plain C++: the forms every processor runs, and the only form of the
// general column mapping (a view that is not one-to-one or doubled is rare).
#include <cstring>

#include "platform/simd/StretchLevelTables.h"

namespace {

// Copying 4 bytes is faster than 3; the fourth lands on the next pixel, which is written
// right after. Reads of 4 bytes stay off the source's last pixel, writes of 4 off the last
// output pixel.
void Copy3(uint8_t* out, const uint8_t* in) {
    std::memcpy(out, in, 3);
}
void Copy4(uint8_t* out, const uint8_t* in) {
    std::memcpy(out, in, 4);
}

void Reverse(uint8_t* out, const uint8_t* src, size_t n) {
    if (n == 0) {
        return;
    }
    Copy3(out, src + 3 * (n - 1));  // the source's last pixel
    for (size_t k = 1; k + 1 < n; ++k) {
        Copy4(out + 3 * k, src + 3 * (n - 1 - k));
    }
    if (n > 1) {
        Copy3(out + 3 * (n - 1), src);
    }
}

void ReversePairs(uint8_t* out, const uint8_t* src, size_t n) {
    const size_t m = (n + 1) / 2;
    size_t k = 0;
    if (m > 0 && n > 2) {
        // The source's last pixel (read as 3 bytes) shown twice.
        uint8_t c[4] = {0, 0, 0, 0};
        Copy3(c, src + 3 * (m - 1));
        Copy4(out, c);
        Copy4(out + 3, c);
        k = 2;
    }
    for (; k + 2 < n; k += 2) {
        const uint8_t* from = src + 3 * (m - 1 - k / 2);
        Copy4(out + 3 * k, from);
        Copy4(out + 3 * k + 3, from);
    }
    for (; k < n; ++k) {
        Copy3(out + 3 * k, src + 3 * (m - 1 - k / 2));
    }
}

void Mapped(uint8_t* out, const uint8_t* src, size_t srcBytes, const uint32_t* map, size_t n) {
    size_t k = 0;
    for (; k + 1 < n; ++k) {
        if (size_t{map[k]} + 4 <= srcBytes) {
            Copy4(out + 3 * k, src + map[k]);
        } else {
            Copy3(out + 3 * k, src + map[k]);
        }
    }
    if (k < n) {
        Copy3(out + 3 * k, src + map[k]);
    }
}

}  // namespace

const StretchKernels g_stretchScalar = {&Reverse, &ReversePairs, &Mapped};
