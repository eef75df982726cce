#include "pipeline/Colorize.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "pipeline/DepthPalette.h"

// Pixels are stored as little-endian words whose low three bytes are blue, green, red.
static_assert(std::endian::native == std::endian::little);

namespace {

// 24-bit pixels that fit a frame buffer's pixel area; nothing is written at or past this index.
constexpr int64_t kAreaPixels = static_cast<int64_t>(kFramePixelBytes / 3);

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int kFirstShownDepth = 1;       // 0 means no measurement
constexpr int kEndShownDepth = 8000;      // 8000 mm and beyond: no measurement
constexpr float kBackgroundGap = 800.0f;  // mm behind the first object's centre that is hidden
constexpr int kRawTableEntries = 1024;    // 16-bit samples >> 6
constexpr int kRawByteEntries = 256;      // 8-bit samples

// Markers in the per-call raw lookup tables; real colours always have a zero fourth byte.
constexpr uint32_t kUseSamplePalette = 0xFF000000;  // colour by the 16-bit sample itself
constexpr uint32_t kKeepPixel = 0x01000000;         // leave the previous frame's pixel

uint32_t PaletteWord(const PaletteEntry* pal, int index) {
    uint32_t c;
    std::memcpy(&c, &pal[index], sizeof c);
    return c;
}

// A table depth may be anything the library wrote; beyond the palette it shows as white.
uint32_t PaletteWordChecked(const PaletteEntry* pal, int64_t index) {
    if (index < 0 || index >= kDepthPaletteSize) {
        return kWhite;
    }
    return PaletteWord(pal, static_cast<int>(index));
}

uint32_t Grey(int k) {
    const uint32_t g = static_cast<uint32_t>(k) & 0xFFu;
    return g | (g << 8) | (g << 16);
}

// Writing four bytes is cheaper than three; the fourth byte lands on the next pixel, which is
// about to be written anyway. The last pixel of a run gets exactly three bytes.
void Store4(uint8_t* p, uint32_t c) {
    std::memcpy(p, &c, 4);
}
void Store3(uint8_t* p, uint32_t c) {
    std::memcpy(p, &c, 3);
}

// The colour of one small-image sample: palette for 1 <= v < limit, otherwise white.
struct CDepthColour {
    const PaletteEntry* pal;
    uint32_t limitMinusOne;  // limit in 1..8000

    uint32_t operator()(uint16_t v) const {
        return static_cast<uint32_t>(v) - 1u < limitMinusOne ? PaletteWord(pal, v) : kWhite;
    }
};

// Writes the first n pixels of one block row: pixel q takes the colour of in[q / s].
void FillBlockRow(uint8_t* row, const uint16_t* in, int64_t n, int s, const CDepthColour& colour) {
    if (s == 2) {
        // Two pixels per sample as one 8-byte store (6 bytes of colour, 2 on the next pixel).
        int64_t x = 0;
        for (; 2 * x + 3 <= n; ++x) {
            const uint64_t c = colour(in[x]);
            const uint64_t pair = c | (c << 24);
            std::memcpy(row + 6 * x, &pair, sizeof pair);
        }
        for (int64_t q = 2 * x; q < n; ++q) {
            Store3(row + 3 * q, colour(in[q / 2]));
        }
        return;
    }
    const int64_t last = n - 1;
    int64_t q = 0;
    for (int64_t x = 0; q < n; ++x) {
        const uint32_t c = colour(in[x]);
        const int64_t end = std::min(q + s, n);
        for (; q < end; ++q) {
            if (q < last) {
                Store4(row + 3 * q, c);
            } else {
                Store3(row + 3 * q, c);
            }
        }
    }
}

// Normal and segmentation views: small pixel (x, y) fills dst rows y*s .. y*s+s-1, columns
// x*s .. x*s+s-1. The first row of each block row is coloured, the others are copies of it.
// Only pixels inside the pixel area are written, and a sample is read only if its block
// starts inside the area, so a huge claimed size cannot walk far past the small image.
void FillBlocks(uint8_t* pixels, const uint16_t* small, int sw, int sh, int s, int W,
                const CDepthColour& colour) {
    const int64_t rowPixels = static_cast<int64_t>(sw) * s;  // <= W
    for (int64_t y = 0; y < sh; ++y) {
        const int64_t firstRow = y * s;
        if (firstRow >= kAreaPixels) {
            break;
        }
        const int64_t start = firstRow * W;
        if (start >= kAreaPixels) {
            break;
        }
        const int64_t n = std::min(rowPixels, kAreaPixels - start);
        uint8_t* row = pixels + 3 * start;
        FillBlockRow(row, small + y * sw, n, s, colour);
        for (int64_t i = 1; i < s; ++i) {
            const int64_t rowStart = start + i * W;
            if (rowStart >= kAreaPixels) {
                break;
            }
            const int64_t m = std::min(n, kAreaPixels - rowStart);
            std::memcpy(pixels + 3 * rowStart, row, static_cast<size_t>(3 * m));
        }
    }
}

// Whether the block of small pixel (row, col) starts inside the pixel area.
bool BlockInsideArea(int64_t row, int64_t col, int s, int W) {
    const int64_t firstRow = row * s;
    if (firstRow >= kAreaPixels) {
        return false;
    }
    return firstRow * W + col * s < kAreaPixels;
}

// Writes raw pixels 0 .. total-1 from a per-call lookup table indexed by the 8-bit sample.
void RawFromBytes(uint8_t* out, const uint8_t* in, int64_t total, const uint32_t* lut,
                  bool bMayKeep) {
    if (bMayKeep) {
        // Some pixels keep their old value, so no store may spill into the next pixel.
        for (int64_t p = 0; p < total; ++p) {
            const uint32_t c = lut[in[p]];
            if (c != kKeepPixel) {
                Store3(out + 3 * p, c);
            }
        }
        return;
    }
    const int64_t last = total - 1;
    for (int64_t p = 0; p < last; ++p) {
        Store4(out + 3 * p, lut[in[p]]);
    }
    Store3(out + 3 * last, lut[in[last]]);
}

// Writes raw pixels 0 .. total-1 from 16-bit samples: table class by d >> 6, colour by d.
void RawFromWords(uint8_t* out, const uint8_t* in, int64_t total, const uint32_t* lut,
                  const PaletteEntry* pal) {
    auto colourAt = [&](int64_t p) {
        uint16_t d;
        std::memcpy(&d, in + 2 * p, sizeof d);
        const uint32_t c = lut[d >> 6];
        // Only reachable with d < 16384: larger samples were classed white or grey.
        return c == kUseSamplePalette ? PaletteWord(pal, d) : c;
    };
    const int64_t last = total - 1;
    for (int64_t p = 0; p < last; ++p) {
        Store4(out + 3 * p, colourAt(p));
    }
    Store3(out + 3 * last, colourAt(last));
}

void RawView(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak, int rgb, int W,
             const ViewerState& state, const PaletteEntry* pal) {
    const int H = src.header.biHeight;
    if (H <= 0) {
        return;  // a top-down or empty header: no rows we know how to walk
    }
    const int64_t total = std::min(static_cast<int64_t>(H) * W, kAreaPixels);
    const ZdTable& table = state.m_zdTable;
    const int range = state.m_nDepthRange;
    const int type = state.m_nZdType;

    uint32_t lut[kRawTableEntries];
    if (type == 0) {
        for (int k = 0; k < kRawTableEntries; ++k) {
            if (k < 2 || table[k] > range) {
                lut[k] = kWhite;
            } else if (rgb == 0) {
                lut[k] = Grey(k);
            } else {
                // k >= 256 means a sample of 16384 or more, past the palette.
                lut[k] = k < (kDepthPaletteSize >> 6) ? kUseSamplePalette : kWhite;
            }
        }
        RawFromWords(dst.pixels, src.pixels, total, lut, pal);
        return;
    }

    const float centreZ = peak.center[0].z;
    bool bMayKeep = false;
    for (int k = 0; k < kRawByteEntries; ++k) {
        const int depth = table[k];
        if (k < 2 || depth > range) {
            lut[k] = kWhite;
        } else if (rgb == 0) {
            lut[k] = Grey(k);
        } else if (k >= type) {
            lut[k] = kKeepPixel;
            bMayKeep = true;
        } else if (static_cast<float>(depth) - centreZ > kBackgroundGap) {
            lut[k] = kWhite;
        } else {
            lut[k] = PaletteWordChecked(pal, depth);
        }
    }
    RawFromBytes(dst.pixels, src.pixels, total, lut, bMayKeep);
}

}  // namespace

ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb, ViewerState& state) {
    ColorizeResult result;
    std::memmove(&dst.header, &src.header, sizeof dst.header);
    dst.header.biBitCount = 24;

    // Without a usable small image there is nothing to colour: the previous picture stays and
    // a pending pick waits for a frame that has one.
    const int W = src.header.biWidth;
    if (small == nullptr || sw <= 0 || sh <= 0 || W <= 0) {
        return result;
    }
    const int s = W / sw;
    if (s <= 0) {
        return result;
    }

    const PaletteEntry* pal = DepthPalette.data();
    const bool bSegment =
        state.m_bShowSegment != 0 && (state.m_ptSelect.x != 0 || state.m_ptSelect.y != 0);

    if (bSegment) {
        if (state.m_bPickPending != 0) {
            // The view is mirrored left to right, so the column counts from the right.
            const int64_t row = state.m_ptSelect.y / s;
            const int64_t col = static_cast<int64_t>(sw) - 1 - state.m_ptSelect.x / s;
            if (row >= 0 && row < sh && col >= 0 && col < sw && BlockInsideArea(row, col, s, W)) {
                state.m_nSegmentDepth = small[row * sw + col];
                result.bSegmentDepthPicked = true;
                char* end = std::to_chars(result.segmentText,
                                          result.segmentText + sizeof result.segmentText - 1,
                                          state.m_nSegmentDepth)
                                .ptr;
                *end = '\0';
            }
        }
        const int limit = std::clamp(state.m_nSegmentDepth, kFirstShownDepth, kEndShownDepth);
        FillBlocks(dst.pixels, small, sw, sh, s, W,
                   CDepthColour{pal, static_cast<uint32_t>(limit - 1)});
    } else if (state.m_bShowRaw != 0) {
        RawView(src, dst, peak, rgb, W, state, pal);
    } else {
        FillBlocks(dst.pixels, small, sw, sh, s, W,
                   CDepthColour{pal, static_cast<uint32_t>(kEndShownDepth - 1)});
    }

    // A click is looked up by the first frame after it, whichever view that frame shows.
    state.m_bPickPending = 0;
    return result;
}
