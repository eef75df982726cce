#include "simcam/DepthCodes.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "camera/Records.h"
#include "simcam/SimTypes.h"

// Samples are written as little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace simcam {

namespace {

// Code c is kCodeNearMm + 4 k + b k^2 mm with k = c - 2: steps of 4 mm near the camera
// growing to 58 mm at 8 m, so near depths are finer than far ones.
double CodeCurve(int code) {
    const double k = code - 2;
    constexpr double kLinear = 4.0;
    constexpr double kQuad = (kCodeFarMm - kCodeNearMm - kLinear * 253.0) / (253.0 * 253.0);
    return kCodeNearMm + kLinear * k + kQuad * k * k;
}

struct CodeLookup {
    std::array<uint8_t, kCodeFarMm + 1> code{};
    CodeLookup() {
        int c = 2;
        for (int d = kCodeNearMm; d <= kCodeFarMm; ++d) {
            while (c < 255 && std::fabs(CodeCurve(c + 1) - d) <= std::fabs(CodeCurve(c) - d)) {
                ++c;
            }
            code[d] = static_cast<uint8_t>(c);
        }
        for (int d = 1; d < kCodeNearMm; ++d) {
            code[d] = 2;  // nearer than the table reaches: the nearest code
        }
        code[0] = 0;
    }
};

const CodeLookup& Lookup() {
    static const CodeLookup lookup;
    return lookup;
}

}  // namespace

int QvgaCodeDepth(int code) {
    if (code < 2 || code > 255) {
        return 0;
    }
    return static_cast<int>(std::lround(CodeCurve(code)));
}

uint8_t QvgaCodeOf(int depthMm) {
    if (depthMm <= 0 || depthMm > kCodeFarMm) {
        return 0;
    }
    return Lookup().code[depthMm];
}

int FillDepthTable(int32_t* table, bool bQvga) {
    if (bQvga) {
        for (int c = 0; c < kQvgaTableEntries; ++c) {
            table[c] = QvgaCodeDepth(c);
        }
        return kQvgaTableEntries;
    }
    table[0] = 0;
    for (int k = 1; k < kVgaTableEntries; ++k) {
        table[k] = k * 64 + 32;  // middle of the samples that shift down to k
    }
    return 0;
}

int WriteSourceImage(const uint16_t* small, bool bQvga, uint8_t* buffer) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    h.biCompression = 0;
    uint8_t* pixels = buffer + sizeof(BITMAPINFOHEADER);
    int bytes = 0;
    if (bQvga) {
        h.biWidth = kSmallWidth;
        h.biHeight = kSmallHeight;
        h.biBitCount = 8;
        bytes = kSmallPixels;
        for (int p = 0; p < kSmallPixels; ++p) {
            pixels[p] = QvgaCodeOf(small[p]);
        }
    } else {
        h.biWidth = kVgaWidth;
        h.biHeight = kVgaHeight;
        h.biBitCount = 16;
        bytes = kVgaWidth * kVgaHeight * 2;
        // Each small row makes two equal source rows: the first sample by sample, the second
        // as a copy of it.
        constexpr ptrdiff_t kRowBytes = ptrdiff_t{kVgaWidth} * 2;
        for (int y = 0; y < kVgaHeight; y += 2) {
            const uint16_t* row = small + ptrdiff_t{y / 2} * kSmallWidth;
            uint8_t* out = pixels + ptrdiff_t{y} * kRowBytes;
            for (int x = 0; x < kSmallWidth; ++x) {
                // Two samples of d in one little-endian word: low byte first.
                const uint32_t pair = uint32_t{row[x]} * 0x00010001u;
                std::memcpy(out + 4 * ptrdiff_t{x}, &pair, sizeof pair);
            }
            std::memcpy(out + kRowBytes, out, kRowBytes);
        }
    }
    h.biSizeImage = static_cast<uint32_t>(bytes);
    std::memcpy(buffer, &h, sizeof(h));
    return bytes;
}

}  // namespace simcam
