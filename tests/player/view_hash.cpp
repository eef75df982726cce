// Prints the hash of an 8-bit RGB PNG's pixels as view_probe hashes the view's rectangle of the
// viewer's client image (FNV-1a over the rows top to bottom, blue first), so a snapshot of the
// player compares with what the viewer showed live.
// Usage: view_hash FILE.png
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "recording/RecPng.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: view_hash FILE.png\n");
        return 2;
    }
    rec::Image image;
    std::string err;
    if (!rec::ReadPngFile(argv[1], rec::PngLimits{4096, 4096}, &image, &err)) {
        std::fprintf(stderr, "view_hash: %s: %s\n", argv[1], err.c_str());
        return 1;
    }
    if (image.format != rec::EPixelFormat::Rgb8) {
        std::fprintf(stderr, "view_hash: %s: not 8-bit RGB\n", argv[1]);
        return 1;
    }
    uint64_t h = 1469598103934665603ULL;
    for (size_t p = 0; p + 2 < image.data.size(); p += 3) {
        for (const uint8_t byte : {image.data[p + 2], image.data[p + 1], image.data[p]}) {
            h = (h ^ byte) * 1099511628211ULL;
        }
    }
    std::printf("%d x %d %016" PRIx64 "\n", image.width, image.height, h);
    return 0;
}
