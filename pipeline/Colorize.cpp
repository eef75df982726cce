#include "pipeline/Colorize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstring>

#include "pipeline/DepthPalette.h"
#include "pipeline/simd/ColourDispatch.h"

// Pixels are stored as little-endian words whose low three bytes are blue, green, red.
static_assert(std::endian::native == std::endian::little);
// The raw view's background test is float arithmetic; every build rounds it to single
// precision (32-bit x86 builds do floating point on SSE2), so every build shows the same colours.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in single precision");

namespace {

// 24-bit pixels that fit a frame buffer's pixel area; nothing is written at or past this index.
constexpr int64_t kAreaPixels = static_cast<int64_t>(kFramePixelBytes / 3);

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int kWhiteEntry = kDepthPaletteSize - 1;  // the palette's last entry is white
constexpr int kFirstShownDepth = 1;                 // 0 means no measurement
constexpr int kEndShownDepth = 8000;                // 8000 mm and beyond: no measurement
constexpr float kBackgroundGap = 800.0f;  // mm behind the first object's centre that is hidden
constexpr int kRawTableEntries = 1024;    // 16-bit samples >> 6
constexpr int kRawByteEntries = 256;      // 8-bit samples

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

// The colour of one small-image sample: palette for 1 <= v < limit, otherwise white. Kept
// branch-free (dropouts and far pixels are scattered, a branch on them mispredicts) through a
// per-call table: shown[t] is the colour of v = t + 1 for t < lim, and shown[lim] is white; the
// depth kernels index it as ColourKernels says.
struct DepthColours {
    const uint32_t* shown;
    uint32_t lim;  // limit - 1, in 0..7999
};

// Fills table with the colours of depths 1 .. limit-1 followed by white.
DepthColours ShownColours(const PaletteEntry* pal, int limit, uint32_t* table) {
    const int lim = limit - 1;
    std::memcpy(table, pal + 1, static_cast<size_t>(lim) * sizeof(uint32_t));
    table[lim] = kWhite;
    return DepthColours{table, static_cast<uint32_t>(lim)};
}

// Normal and segmentation views: small pixel (x, y) fills dst rows y*s .. y*s+s-1, columns
// x*s .. x*s+s-1. The first row of each block row is coloured, the others are copies of it
// (for blocks of two, both rows are written from the same registers when both fit). Only
// pixels inside the pixel area are written, and a sample is read only if its block starts
// inside the area, so a huge claimed size cannot walk far past the small image.
void FillBlocks(uint8_t* pixels, const uint16_t* small, int sw, int sh, int s, int W,
                DepthColours colour, const ColourKernels& kernels) {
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
        const auto count = static_cast<size_t>(n);
        uint8_t* row = pixels + 3 * start;
        const uint16_t* in = small + y * sw;
        int firstCopy = 1;  // the first row of the block row that is a copy
        if (s == 1) {
            kernels.depthRow(row, in, count, colour.shown, colour.lim);
        } else if (s == 2) {
            const bool bBoth = start + W + n <= kAreaPixels;
            uint8_t* row2 = bBoth ? row + 3 * static_cast<int64_t>(W) : nullptr;
            kernels.depthPairRows(row, row2, in, count, colour.shown, colour.lim);
            firstCopy = bBoth ? 2 : 1;
        } else {
            kernels.depthBlockRow(row, in, count, static_cast<size_t>(s), colour.shown, colour.lim);
        }
        for (int64_t i = firstCopy; i < s; ++i) {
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

// 16-bit samples in colour: the palette entry of the sample itself where its table entry is
// within range. One table indexed by the sample holds the whole decision; samples of 16384 or
// more have no palette entry and share the last, white, one.
void RawWordsInColour(uint8_t* out, const uint8_t* in, size_t total, const ZdTable& table,
                      int range, const PaletteEntry* pal, const ColourKernels& kernels) {
    constexpr int kSamplesPerEntry = 64;  // d >> 6 picks the table entry
    uint32_t colourOf[kDepthPaletteSize];
    for (int k = 0; k < kDepthPaletteSize / kSamplesPerEntry; ++k) {
        uint32_t* run = colourOf + ptrdiff_t{k} * kSamplesPerEntry;
        if (k < 2 || table[k] > range) {
            std::fill(run, run + kSamplesPerEntry, kWhite);
        } else {
            std::memcpy(run, pal + ptrdiff_t{k} * kSamplesPerEntry,
                        kSamplesPerEntry * sizeof(uint32_t));
        }
    }
    colourOf[kWhiteEntry] = kWhite;  // also stands for every sample past the palette
    kernels.wordsClamped(out, in, total, colourOf);
}

// 16-bit samples in grey: the colour depends on the table entry d >> 6 only.
void RawWordsInGrey(uint8_t* out, const uint8_t* in, size_t total, const ZdTable& table, int range,
                    const ColourKernels& kernels) {
    uint32_t colourOf[kRawTableEntries];
    for (int k = 0; k < kRawTableEntries; ++k) {
        colourOf[k] = k < 2 || table[k] > range ? kWhite : Grey(k);
    }
    kernels.wordsShifted(out, in, total, colourOf);
}

void RawView(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak, int rgb, int W,
             int range, const DepthTable& depthTable, const PaletteEntry* pal,
             const ColourKernels& kernels) {
    const int H = src.header.biHeight;
    if (H <= 0) {
        return;  // a top-down or empty header: no rows we know how to walk
    }
    const auto total = static_cast<size_t>(std::min(static_cast<int64_t>(H) * W, kAreaPixels));
    const ZdTable& table = depthTable.m_zdTable;
    const int type = depthTable.m_nZdType;

    if (type == 0) {
        if (rgb != 0) {
            RawWordsInColour(dst.pixels, src.pixels, total, table, range, pal, kernels);
        } else {
            RawWordsInGrey(dst.pixels, src.pixels, total, table, range, kernels);
        }
        return;
    }

    const float centreZ = peak.center[0].z;
    uint32_t colourOf[kRawByteEntries];
    bool bMayKeep = false;
    for (int k = 0; k < kRawByteEntries; ++k) {
        const int depth = table[k];
        // Two branches give white for different reasons; they stay in decision order.
        // NOLINTNEXTLINE(bugprone-branch-clone)
        if (k < 2 || depth > range) {
            colourOf[k] = kWhite;
        } else if (rgb == 0) {
            colourOf[k] = Grey(k);
        } else if (k >= type) {
            colourOf[k] = kKeepColour;
            bMayKeep = true;
        } else if (static_cast<float>(depth) - centreZ > kBackgroundGap) {
            colourOf[k] = kWhite;
        } else {
            colourOf[k] = PaletteWordChecked(pal, depth);
        }
    }
    // 8-bit samples: the colour depends on the sample only.
    (bMayKeep ? kernels.bytesKeeping : kernels.bytes)(dst.pixels, src.pixels, total, colourOf);
}

}  // namespace

ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb,
                             const ViewOptions& view, const DepthTable& table, PickState& pick) {
    return ColorizeDepth(src, dst, peak, small, sw, sh, rgb, view, table, pick,
                         ActiveColourKernels());
}

ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb,
                             const ViewOptions& view, const DepthTable& table, PickState& pick,
                             const ColourKernels& kernels) {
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
        view.m_bShowSegment != 0 && (pick.m_ptSelect.x != 0 || pick.m_ptSelect.y != 0);

    if (bSegment) {
        if (pick.m_bPickPending != 0) {
            // The view is mirrored left to right, so the column counts from the right.
            const int64_t row = pick.m_ptSelect.y / s;
            const int64_t col = static_cast<int64_t>(sw) - 1 - pick.m_ptSelect.x / s;
            if (row >= 0 && row < sh && col >= 0 && col < sw && BlockInsideArea(row, col, s, W)) {
                pick.m_nSegmentDepth = small[row * sw + col];
                result.bSegmentDepthPicked = true;
                char* end = std::to_chars(result.segmentText,
                                          result.segmentText + sizeof result.segmentText - 1,
                                          pick.m_nSegmentDepth)
                                .ptr;
                *end = '\0';
            }
        }
        const int limit = std::clamp(pick.m_nSegmentDepth, kFirstShownDepth, kEndShownDepth);
        uint32_t shown[kEndShownDepth];
        FillBlocks(dst.pixels, small, sw, sh, s, W, ShownColours(pal, limit, shown), kernels);
    } else if (view.m_bShowRaw != 0) {
        RawView(src, dst, peak, rgb, W, view.m_nDepthRange, table, pal, kernels);
    } else {
        // The normal view's table never changes: made once, not 32 KB copied every frame.
        static const std::array<uint32_t, kEndShownDepth> kNormal = [pal] {
            std::array<uint32_t, kEndShownDepth> table{};
            ShownColours(pal, kEndShownDepth, table.data());
            return table;
        }();
        FillBlocks(dst.pixels, small, sw, sh, s, W,
                   DepthColours{kNormal.data(), kEndShownDepth - 1}, kernels);
    }

    // A click is looked up by the first frame after it, whichever view that frame shows.
    pick.m_bPickPending = 0;
    return result;
}
