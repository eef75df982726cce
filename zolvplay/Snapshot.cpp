/*
 * Copies the visible part of the view out of the client image into a packed RGB buffer, encodes
 * that in memory and only then writes the finished bytes, so a failed encode leaves the file at
 * path untouched.
 */
#include "zolvplay/Snapshot.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recording/RecFile.h"
#include "recording/RecPng.h"

namespace {

constexpr int kPngLevel = 6;

}  // namespace

bool WriteViewPng(const CClientImage& image, const RECT& view, const std::string& path,
                  std::string* err) {
    // Left and top are clamped first and then bound right and bottom from below, so an inverted or
    // outside rectangle gives a size of 0, never a negative one.
    const int left = std::clamp(int(view.left), 0, image.Width());
    const int right = std::clamp(int(view.right), left, image.Width());
    const int top = std::clamp(int(view.top), 0, image.Height());
    const int bottom = std::clamp(int(view.bottom), top, image.Height());
    const int width = right - left;
    const int height = bottom - top;
    if (width == 0 || height == 0) {
        *err = path + ": the view is empty";
        return false;
    }
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Source rows lie Stride() bytes apart; copying row by row closes them up to width * 3
        // bytes.
        std::memcpy(pixels.data() + size_t(y) * size_t(width) * 3,
                    image.Data() + size_t(top + y) * size_t(image.Stride()) + size_t(left) * 3,
                    size_t(width) * 3);
    }
    std::vector<uint8_t> png;
    std::string why;
    if (!rec::EncodePng(pixels.data(), width, height, rec::EPixelFormat::Rgb8, true, kPngLevel,
                        &png, &why)) {
        *err = path + ": " + why;
        return false;
    }
    return rec::WriteWholeFile(path, png.data(), png.size(), true, err);
}
