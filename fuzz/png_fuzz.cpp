// The recording's PNG reader: any bytes, decoded within the limits a recording allows, through
// a libpng built with the same instrumentation (the fuzz build compiles it from its source).
// Beyond the sanitizers: a decoded image has exactly the bytes its size and layout say, and no
// decode costs libpng more memory than its rows and zlib's state (side chunks are skipped, never
// inflated).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recording/RecPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Limits as for a depth folder, made small so that big claims are refused cheaply.
    const rec::PngLimits limits{512, 512};
    rec::Image image;
    std::string err;
    rec::PngCost cost;
    const bool ok = rec::DecodePng(data, size, limits, &image, &err, &cost);
    // Rows of the widest image, the interlace's and zlib's state: far below one inflated
    // megabyte of text.
    if (cost.nAllocatedBytes > size_t{1} << 20) {
        std::abort();
    }
    if (ok) {
        const size_t want =
            size_t(image.width) * size_t(image.height) * size_t(rec::BytesPerPixel(image.format));
        if (image.width <= 0 || image.height <= 0 || image.width > limits.nMaxWidth ||
            image.height > limits.nMaxHeight || image.data.size() != want) {
            std::abort();
        }
    } else if (err.empty() || !image.data.empty()) {
        std::abort();  // a refusal always says why and keeps no pixels
    }
    return 0;
}
