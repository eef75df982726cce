// PNG images of a recording, through libpng: what the recorder writes and what the readers
// accept. Only the four pixel layouts a recording uses are read, with no colour conversion,
// so a 16-bit depth sample comes back exactly as it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rec {

enum class EPixelFormat { Gray8, Gray16, Rgb8, Rgba8 };

int BytesPerPixel(EPixelFormat format);
const char* PixelFormatName(EPixelFormat format);

// Rows top to bottom without padding; Gray16 samples as uint16_t in the host's byte order.
struct Image {
    int width = 0;
    int height = 0;
    EPixelFormat format = EPixelFormat::Gray8;
    std::vector<uint8_t> data;
};

// Largest image a reader accepts; anything bigger is refused before a pixel is allocated.
struct PngLimits {
    int nMaxWidth = 0;
    int nMaxHeight = 0;
};

// Encodes width x height pixels (rows top to bottom, no padding). For Rgb8 and Rgba8 with bBgr
// the pixels are in blue-green-red order, as in a bitmap. level: zlib's 0..9.
bool EncodePng(const uint8_t* pixels, int width, int height, EPixelFormat format, bool bBgr,
               int level, std::vector<uint8_t>* out, std::string* err);

// What a decode cost libpng beyond the caller's pixels: the bytes of every allocation it (and
// zlib under it) made, summed. Side chunks (text, compressed text, anything but the pixels and
// their layout) are skipped unread, so this stays near the rows' and zlib's own state, whatever
// the file carries besides.
struct PngCost {
    size_t nAllocatedBytes = 0;
};

// Decodes one whole PNG (up to its end chunk, every checksum checked). False with the reason
// in err for anything else: not a PNG, cut short, corrupt, too large, another pixel layout.
// With cost, what the decode cost goes there.
bool DecodePng(const uint8_t* bytes, size_t size, const PngLimits& limits, Image* out,
               std::string* err, PngCost* cost = nullptr);

// Reads and decodes the PNG file at path (UTF-8).
bool ReadPngFile(const std::string& path, const PngLimits& limits, Image* out, std::string* err);

}  // namespace rec
