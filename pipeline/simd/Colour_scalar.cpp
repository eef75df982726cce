// Colour kernels in plain C++: the forms every processor runs (on 32-bit x86 without SSE
// too), and the only form of blocks wider than two pixels.
#include <cstring>

#include "pipeline/simd/ColourLevelTables.h"

namespace {

constexpr size_t kChunk = 64;  // pixels whose table indices are worked out together

void Store3(uint8_t* p, uint32_t c) {
    std::memcpy(p, &c, 3);
}

// Writing four bytes is cheaper than three; the fourth lands on the next pixel, which is
// about to be written anyway.
void Store4(uint8_t* p, uint32_t c) {
    std::memcpy(p, &c, 4);
}

// Four pixels in exactly twelve bytes: two stores instead of four, none past the fourth pixel.
// The colours come as 64-bit words: a colour the compiler keeps on the stack is then written
// and read back at one width (a narrower write read back wider stalls the load).
void Store4Pixels(uint8_t* out, uint64_t c0, uint64_t c1, uint64_t c2, uint64_t c3) {
    const uint64_t lo = c0 | (c1 << 24) | (c2 << 48);
    const auto hi = static_cast<uint32_t>((c2 >> 16) | (c3 << 8));
    std::memcpy(out, &lo, sizeof lo);
    std::memcpy(out + 8, &hi, sizeof hi);
}

uint16_t Sample16(const uint8_t* in, size_t p) {
    uint16_t d;
    std::memcpy(&d, in + 2 * p, sizeof d);
    return d;
}

// Branch-free (dropouts and far pixels are scattered, a branch on them mispredicts): in 16
// bits, v = 0 wraps to 65535 and so lands on shown[lim] like every v past lim.
uint16_t DepthIndex(uint16_t v, uint32_t lim) {
    const uint16_t i = static_cast<uint16_t>(v - 1u);
    return i < lim ? i : static_cast<uint16_t>(lim);
}

// Pixels 0 .. n-1, pixel p in table[indexAt(p)]. The indices are worked out a chunk at a time,
// in a loop the compiler turns into vector code where the target has it, then looked up.
template <typename IndexAt>
void WriteIndexed(uint8_t* out, size_t n, const uint32_t* table, IndexAt indexAt) {
    size_t p = 0;
    for (; p + kChunk <= n; p += kChunk) {
        uint16_t index[kChunk];
        for (size_t i = 0; i < kChunk; ++i) {
            index[i] = indexAt(p + i);
        }
        uint8_t* chunkOut = out + 3 * p;
        for (size_t i = 0; i < kChunk; i += 4) {
            Store4Pixels(chunkOut + 3 * i, table[index[i]], table[index[i + 1]],
                         table[index[i + 2]], table[index[i + 3]]);
        }
    }
    for (; p < n; ++p) {
        Store3(out + 3 * p, table[indexAt(p)]);
    }
}

void DepthRow(uint8_t* out, const uint16_t* in, size_t n, const uint32_t* shown, uint32_t lim) {
    WriteIndexed(out, n, shown, [in, lim](size_t q) { return DepthIndex(in[q], lim); });
}

// Table indices a chunk at a time, then two samples, four pixels, exactly twelve bytes per
// step; the second row is a copy of the first.
void DepthPairRows(uint8_t* row, uint8_t* row2, const uint16_t* in, size_t n, const uint32_t* shown,
                   uint32_t lim) {
    size_t x = 0;
    for (; 2 * (x + kChunk) <= n; x += kChunk) {
        uint16_t index[kChunk];
        for (size_t i = 0; i < kChunk; ++i) {
            index[i] = DepthIndex(in[x + i], lim);
        }
        uint8_t* chunkOut = row + 6 * x;
        for (size_t i = 0; i < kChunk; i += 2) {
            const uint64_t c0 = shown[index[i]];
            const uint64_t c1 = shown[index[i + 1]];
            Store4Pixels(chunkOut + 6 * i, c0, c0, c1, c1);
        }
    }
    for (; 2 * x + 4 <= n; x += 2) {
        const uint64_t c0 = shown[DepthIndex(in[x], lim)];
        const uint64_t c1 = shown[DepthIndex(in[x + 1], lim)];
        Store4Pixels(row + 6 * x, c0, c0, c1, c1);
    }
    for (size_t q = 2 * x; q < n; ++q) {
        Store3(row + 3 * q, shown[DepthIndex(in[q / 2], lim)]);
    }
    if (row2 != nullptr) {
        std::memcpy(row2, row, 3 * n);
    }
}

void DepthBlockRow(uint8_t* out, const uint16_t* in, size_t n, size_t s, const uint32_t* shown,
                   uint32_t lim) {
    size_t q = 0;
    for (size_t x = 0; q < n; ++x) {
        const uint32_t c = shown[DepthIndex(in[x], lim)];
        const size_t end = n - q < s ? n : q + s;
        for (; q < end; ++q) {
            if (q + 1 < n) {
                Store4(out + 3 * q, c);
            } else {
                Store3(out + 3 * q, c);
            }
        }
    }
}

void WordsClamped(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    WriteIndexed(out, n, colourOf, [in](size_t p) {
        const uint16_t d = Sample16(in, p);
        return d < 16383 ? d : static_cast<uint16_t>(16383);
    });
}

void WordsShifted(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    WriteIndexed(out, n, colourOf,
                 [in](size_t p) { return static_cast<uint16_t>(Sample16(in, p) >> 6); });
}

// Each sample's colour ready-shifted into its place among four pixels (twelve bytes: an 8-byte
// word holding pixels 0, 1 and the start of 2, a 4-byte word with the rest), so four pixels
// cost five lookups and three ORs.
void Bytes(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    size_t p = 0;
    if (n >= 64) {
        uint64_t at0[256], at1[256], at2[256];
        uint32_t rest2[256], at3[256];
        for (int b = 0; b < 256; ++b) {
            const uint64_t c = colourOf[b];
            at0[b] = c;
            at1[b] = c << 24;
            at2[b] = c << 48;
            rest2[b] = static_cast<uint32_t>(c >> 16);
            at3[b] = static_cast<uint32_t>(c << 8);
        }
        for (; p + 4 <= n; p += 4) {
            const uint64_t lo = at0[in[p]] | at1[in[p + 1]] | at2[in[p + 2]];
            const uint32_t hi = rest2[in[p + 2]] | at3[in[p + 3]];
            std::memcpy(out + 3 * p, &lo, sizeof lo);
            std::memcpy(out + 3 * p + 8, &hi, sizeof hi);
        }
    }
    for (; p < n; ++p) {
        Store3(out + 3 * p, colourOf[in[p]]);
    }
}

// Some pixels keep their old value, so every pixel gets exactly its own three bytes.
void BytesKeeping(uint8_t* out, const uint8_t* in, size_t n, const uint32_t* colourOf) {
    for (size_t p = 0; p < n; ++p) {
        const uint32_t c = colourOf[in[p]];
        if (c != kKeepColour) {
            Store3(out + 3 * p, c);
        }
    }
}

}  // namespace

const ColourKernels g_colourScalar = {&DepthRow,     &DepthPairRows, &DepthBlockRow, &WordsClamped,
                                      &WordsShifted, &Bytes,         &BytesKeeping};
