// The images of a recorded frame, one kind per entry that hands the caller pixels: which entry
// answered it, where the frame's line keeps that answer, the subfolder its PNG files go to and
// how their pixels are laid out. The recorder writes by this table, the readers read by it, the
// stand-in's playback answers by it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "recording/RecRecords.h"

namespace rec {

enum class EImageKind { Image, Grey, Colour, Depth, Small8 };
inline constexpr size_t kImageKindCount = 5;

struct ImageLayout {
    EImageKind eKind;
    const char* entry;      // the entry whose answer the image is
    const char* field;      // the answer's field in the frame's line
    const char* subfolder;  // where the PNG files go: subfolder/000012.png
    // A frame buffer's pixels: the buffer's own header gives the size and the pixel format,
    // and colour comes blue first, as in a bitmap. Null for a small image.
    BufferAnswer FrameRecord::*pBuffer;
    // A small image of a fixed pixel format. Null for a frame buffer.
    SmallAnswer FrameRecord::*pSmall;
    EPixelFormat eSmallFormat;
    Image FrameImages::*pDecoded;  // where a reader puts the decoded image
};

inline constexpr std::array<ImageLayout, kImageKindCount> kImageLayouts = {{
    {EImageKind::Image, "ZOLV_GetImage", "image", "images", &FrameRecord::image, nullptr,
     EPixelFormat::Gray8, &FrameImages::image},
    {EImageKind::Grey, "ZOLV_GetGrayImage", "grey", "grey", &FrameRecord::grey, nullptr,
     EPixelFormat::Gray8, &FrameImages::grey},
    {EImageKind::Colour, "ZOLV_GetColorImage", "colour", "colour", &FrameRecord::colour, nullptr,
     EPixelFormat::Gray8, &FrameImages::colour},
    {EImageKind::Depth, "ZOLV_GetSmallImageW", "small", "depth", nullptr, &FrameRecord::small,
     EPixelFormat::Gray16, &FrameImages::small},
    {EImageKind::Small8, "ZOLV_GetSmallImage", "small8", "small8", nullptr, &FrameRecord::small8,
     EPixelFormat::Gray8, &FrameImages::small8},
}};

constexpr const ImageLayout& LayoutOf(EImageKind kind) {
    return kImageLayouts[static_cast<size_t>(kind)];
}

// The image a frame's answer describes, and the name of its file: empty when it names none (a
// small image the library did not return names none); the writer sets it.
struct DescribedImage {
    bool bImage = false;  // called, an image returned, a header that describes pixels
    int nWidth = 0;
    int nHeight = 0;
    EPixelFormat eFormat = EPixelFormat::Gray8;
};
DescribedImage Describe(const FrameRecord& frame, EImageKind kind);
const std::string& ImageFile(const FrameRecord& frame, EImageKind kind);
std::string& ImageFile(FrameRecord& frame, EImageKind kind);

}  // namespace rec
