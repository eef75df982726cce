// Memory layouts exchanged with the camera library, and the viewer state that the
// per-frame code and the dialog share. All multi-byte values are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Module.h"
#include "res/Resource.h"

// Window message the camera library posts once per captured frame (WM_USER + 2).
inline constexpr unsigned int WM_FRAME_READY = 0x402;

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;   // exclusive when drawing
    int32_t bottom;  // exclusive when drawing
};
static_assert(sizeof(RECT) == 16);

struct POINT {
    int32_t x;
    int32_t y;
};

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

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

inline constexpr int kTraceSlots = 20;
inline constexpr int kFrameBufferCount = 5;
inline constexpr int kDisplayBuffer = 3;
inline constexpr int kSourceBuffer = 4;

using HICON = int;  // icon resource id

// The fields of the main dialog that the per-frame code and the control handlers share.
struct ViewerState {
    HICON m_hIcon = IDR_MAINFRAME;
    std::array<FrameBufferPtr, kFrameBufferCount> m_frameBuf{};
    CModule m_hCamLib;
    RECT m_rcView{0, 0, 0, 0};
    int m_bRunning = 0;
    int m_nDepthRange = 2000;
    int m_nZoom = 50;
    int m_bShowObject = 1;
    POINT m_ptSelect{0, 0};
    int m_nSegmentDepth = 0;
    int m_bPickPending = 0;
    int m_bShowRaw = 0;
    int m_bShowSegment = 0;
    int m_bShowTrace = 1;
    int m_nFrameCount = 0;
    int m_nLastClock = 0;
    ZdTable m_zdTable{};
    int m_nZdType = 0;
    std::array<POINT, kTraceSlots> m_trace{};
    int m_nTraceTail = 0;
    int m_nTraceHead = 1;
};

// Product type reported by the library, and the camera mode derived from it.
extern int g_nPType;
extern int g_nCamMode;
