// Memory layouts exchanged with the camera library. All multi-byte values are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/WinTypes.h"

inline constexpr int kFrameMaxWidth = 1280;
inline constexpr int kFrameMaxHeight = 720;
inline constexpr size_t kFramePixelBytes = size_t{kFrameMaxWidth} * kFrameMaxHeight * 3;

// A bitmap header followed by the pixel area. Pixels are addressed by a linear index
// p = row * biWidth + column with no row padding: 24-bit colour at 3p, 8-bit samples at p,
// 16-bit samples at 2p (all relative to the pixel area).
struct FrameBuffer {
    BITMAPINFOHEADER header;
    uint8_t pixels[kFramePixelBytes];
};
static_assert(sizeof(FrameBuffer) == 2764840);
static_assert(offsetof(FrameBuffer, pixels) == 40);

struct FrameBufferFree {
    void operator()(FrameBuffer* p) const noexcept;
};
using FrameBufferPtr = std::unique_ptr<FrameBuffer, FrameBufferFree>;

// Zero-filled block with the header the viewer starts from (640 x 480, 24 bits, bottom-up).
// Null when the memory cannot be had.
FrameBufferPtr AllocFrameBuffer();
void WriteInitialHeader(FrameBuffer& fb);

// Width and height as the camera library left them in the header: read back every time,
// never assumed.
struct FrameSize {
    int32_t width;
    int32_t height;
};
FrameSize ReadFrameSize(const FrameBuffer& fb);

struct Point3f {
    float x;
    float y;
    float z;  // millimetres
};

// Tracking record filled by ZOLV_GetPeakPos: 188 bytes, only the named fields are read.
struct PeakInfo {
    uint8_t reserved0[4];
    RECT box[2];      // small-image pixels
    Point3f peak[2];  // x, y small-image pixels, z mm
    uint8_t reserved1[24];
    Point3f center[2];
    uint8_t reserved2[32];
    int32_t valid[2];  // nonzero: object i present
    RECT area[2];
    uint8_t reserved3[8];
};
static_assert(sizeof(PeakInfo) == 188);
static_assert(offsetof(PeakInfo, box) == 4);
static_assert(offsetof(PeakInfo, box) + sizeof(RECT) == 20);
static_assert(offsetof(PeakInfo, peak) == 36);
static_assert(offsetof(PeakInfo, peak) + sizeof(Point3f) == 48);
static_assert(offsetof(PeakInfo, center) == 84);
static_assert(offsetof(PeakInfo, center) + sizeof(Point3f) == 96);
static_assert(offsetof(PeakInfo, valid) == 140);
static_assert(offsetof(PeakInfo, area) == 148);
static_assert(offsetof(PeakInfo, area) + sizeof(RECT) == 164);

inline constexpr int kZdTableSize = 2048;
using ZdTable = std::array<int32_t, kZdTableSize>;  // depths in mm, filled by the library

inline constexpr int kFrameBufferCount = 5;
inline constexpr int kDisplayBuffer = 3;
inline constexpr int kSourceBuffer = 4;
