// The inner loops of the mirrored stretch (CDrawContext::StretchMirrored): rows of 24-bit
// pixels read backwards. One form per instruction-set level in Stretch_<level>.cpp. Each kernel
// writes exactly the 3 * n bytes at out and reads only the source pixels it shows; its caller
// has checked that those lie inside the image. Kept free of inline code: the per-level files
// include it, and anything inline they compile for their level could be linked in for all.
#pragma once

#include <cstddef>
#include <cstdint>

struct StretchKernels {
    // Out pixel k shows src pixel n - 1 - k (src holds n pixels).
    void (*reverse)(uint8_t* out, const uint8_t* src, size_t n);
    // Out pixel k shows src pixel m - 1 - k / 2, every pixel twice (src holds m = (n + 1) / 2).
    void (*reversePairs)(uint8_t* out, const uint8_t* src, size_t n);
    // Out pixel k shows the pixel at byte map[k] of src, where map[k] + 3 <= srcBytes.
    void (*mapped)(uint8_t* out, const uint8_t* src, size_t srcBytes, const uint32_t* map,
                   size_t n);
};
