// The inner loops of the colouring: samples turned into 24-bit pixels through a table of
// colours, each a little-endian word of blue, green, red and a fourth byte of 0. One form per
// instruction-set level in Colour_<level>.cpp. Each kernel writes exactly the 3 * n bytes at
// out (and row2), reads only the samples its pixels show, and trusts its arguments: the
// colouring has checked them. Kept free of inline code: the per-level files include it, and
// anything inline they compile for their level could be linked in for all.
#pragma once

#include <cstddef>
#include <cstdint>

// A table entry of the 8-bit raw view that leaves its pixel as it was (no colour has a
// fourth byte other than 0).
inline constexpr uint32_t kKeepColour = 0x01000000;

// The depth kernels show small-image sample v as shown[min((v - 1) mod 65536, lim)]: depths
// 1 .. lim are in the table, and 0 (which wraps to 65535) and anything past lim take
// shown[lim].
struct ColourKernels {
    // Out pixel q shows in[q].
    void (*depthRow)(uint8_t* out, const uint16_t* in, size_t n, const uint32_t* shown,
                     uint32_t lim);
    // Out pixel q shows in[q / 2] (n pixels from (n + 1) / 2 samples), in row and, unless it is
    // null, the same in row2.
    void (*depthPairRows)(uint8_t* row, uint8_t* row2, const uint16_t* in, size_t n,
                          const uint32_t* shown, uint32_t lim);
    // Out pixel q shows in[q / s], s >= 1.
    void (*depthBlockRow)(uint8_t* out, const uint16_t* in, size_t n, size_t s,
                          const uint32_t* shown, uint32_t lim);
    // 16-bit samples d (little-endian, at any address): pixel p shows colourOf[min(d, 16383)].
    void (*wordsClamped)(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf);
    // 16-bit samples d: pixel p shows colourOf[d >> 6] (1024 entries).
    void (*wordsShifted)(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf);
    // 8-bit samples b: pixel p shows colourOf[b] (256 entries).
    void (*bytes)(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf);
    // The same, but a pixel whose entry is kKeepColour keeps its bytes.
    void (*bytesKeeping)(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf);
};
