#include "recording/RecRecords.h"

#include <cstring>
#include <type_traits>

namespace rec {

// The records' bytes are the camera's own structures, copied whole.
static_assert(std::is_trivially_copyable_v<PeakInfo>);
static_assert(std::is_trivially_copyable_v<BITMAPINFOHEADER>);
// A recording keeps them as the library wrote them, so they must have the layout every
// library and every recording has, on every system this reads on.
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4);
static_assert(offsetof(BITMAPINFOHEADER, biHeight) == 8);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
// The named fields hold them whole: four sides, three coordinates, two flags.
static_assert(sizeof(RECT) == sizeof(std::array<int32_t, 4>));
static_assert(sizeof(Point3f) == sizeof(std::array<float, 3>));
static_assert(sizeof(PeakInfo::valid) == sizeof(std::array<int32_t, 2>));

bool HeaderPixels(const Bytes40& header, int* width, int* height, EPixelFormat* format) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, header.data(), sizeof h);
    switch (h.biBitCount) {
        case 8:
            *format = EPixelFormat::Gray8;
            break;
        case 16:
            *format = EPixelFormat::Gray16;
            break;
        case 24:
            *format = EPixelFormat::Rgb8;
            break;
        case 32:
            *format = EPixelFormat::Rgba8;
            break;
        default:
            return false;
    }
    const int32_t w = h.biWidth;
    const int32_t ht = h.biHeight;
    if (w <= 0 || ht <= 0 || w > kMaxImageWidth * 3 || ht > kMaxImageHeight * 3) {
        return false;
    }
    if (size_t(w) * size_t(ht) * size_t(BytesPerPixel(*format)) > kMaxImageBytes) {
        return false;
    }
    *width = w;
    *height = ht;
    return true;
}

namespace {

// LONG is long on Windows: the same 32 bits, another type.
std::array<int32_t, 4> Sides(const RECT& r) {
    return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
}

}  // namespace

PeakFields DecodePeak(const PeakBytes& bytes) {
    PeakInfo info;
    std::memcpy(&info, bytes.data(), sizeof info);
    PeakFields p;
    for (size_t i = 0; i < 2; ++i) {
        p.box[i] = Sides(info.box[i]);
        p.area[i] = Sides(info.area[i]);
        p.peak[i] = {info.peak[i].x, info.peak[i].y, info.peak[i].z};
        p.center[i] = {info.center[i].x, info.center[i].y, info.center[i].z};
        p.valid[i] = info.valid[i];
    }
    return p;
}

}  // namespace rec
