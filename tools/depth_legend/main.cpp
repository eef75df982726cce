// Writes the depth legend: the picture as PNG and the colour bands as a manual page's list.
// Usage: depth_legend PICTURE.png BANDS.roff
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DepthLegend.h"

namespace {

bool WritePng(const char* path, const CClientImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = PNG_FORMAT_BGR;  // the client image's byte order
    if (png_image_write_to_file(&png, path, 0, image.Data(), image.Stride(), nullptr) == 0) {
        std::fprintf(stderr, "depth_legend: cannot write %s: %s\n", path, png.message);
        return false;
    }
    return true;
}

bool WriteText(const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::perror(path);
        return false;
    }
    const bool bOk = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && bOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: depth_legend PICTURE.png BANDS.roff\n");
        return 2;
    }
    return WritePng(argv[1], DrawDepthLegend()) && WriteText(argv[2], DepthColourBandsRoff()) ? 0
                                                                                              : 1;
}
