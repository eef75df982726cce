// What a recording holds, as records: a frame (every entry the viewer called, its arguments and
// answer), a session call, the session. Sizes are the camera's own (camera/Records.h); the
// frame buffer's header and the tracking record are read through the camera's layouts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "camera/Records.h"
#include "recording/RecPng.h"

namespace rec {

inline constexpr int kFormatVersion = 1;
inline constexpr char kFormatName[] = "zolvEYE recording";

inline constexpr size_t kPeakInfoBytes = sizeof(PeakInfo);
inline constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
// The frame buffer's pixel area: no image of a recording may be larger.
inline constexpr int kMaxImageWidth = kFrameMaxWidth;
inline constexpr int kMaxImageHeight = kFrameMaxHeight;
inline constexpr size_t kMaxImageBytes = kFramePixelBytes;
inline constexpr int kZdEntries = kZdTableSize;
inline constexpr int kMaxObjectRects = 64;
// A frame line is a few kilobytes; session.json about 30.
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;
inline constexpr size_t kMaxSessionBytes = size_t{4} << 20;

// A filled buffer's pixels follow its header, as in the camera's frame buffer.
static_assert(kHeaderBytes == offsetof(FrameBuffer, pixels));

using Bytes40 = std::array<uint8_t, kHeaderBytes>;
using PeakBytes = std::array<uint8_t, kPeakInfoBytes>;

// An entry that fills a frame buffer: ZOLV_GetImage, ZOLV_GetGrayImage, ZOLV_GetColorImage.
struct BufferAnswer {
    bool bCalled = false;
    int nResult = 0;
    int nMode = 0;  // ZOLV_GetImage's mode argument
    int nOut = 0;   // what ZOLV_GetImage wrote through its int pointer
    Bytes40 header{};
    std::string png;  // the pixels the header describes, a file of the folder; empty: none
};

// Pixel layout the 40-byte header of a filled buffer describes: false when its size is not
// positive, lies beyond the pixel area, or its bit count is not 8, 16, 24 or 32.
bool HeaderPixels(const Bytes40& header, int* width, int* height, EPixelFormat* format);

// ZOLV_GetSmallImageW (16-bit, millimetres) or ZOLV_GetSmallImage (8-bit).
struct SmallAnswer {
    bool bCalled = false;
    bool bNull = true;  // the library returned no image
    int nWidth = 0;
    int nHeight = 0;
    std::string png;
};

struct FrameRecord {
    int64_t nFrame = 0;
    double fTimeMs = 0.0;            // first call of the frame, since the session began
    int64_t nDroppedBefore = 0;      // frames dropped since the previous recorded one
    std::vector<std::string> calls;  // entry names in the order called
    bool bPeak = false;
    int nPeakResult = 0;
    PeakBytes peak{};
    bool bPeak2 = false;  // a second ZOLV_GetPeakPos of the same frame
    int nPeak2Result = 0;
    PeakBytes peak2{};
    BufferAnswer image;
    BufferAnswer grey;
    BufferAnswer colour;
    bool bDeviceInfo = false;
    int nDeviceInfoResult = 0;
    int nDeviceInfoWhich = 0;
    std::array<int32_t, 2> deviceInfo{};
    SmallAnswer small;   // 16-bit
    SmallAnswer small8;  // 8-bit
    bool bNear = false;
    int nNear = 0;
    bool bObjects = false;
    int nObjectsResult = 0;
    int nObjectsCapacity = 0;
    std::vector<std::array<int32_t, 4>> rects;  // the boxes written: left, top, right, bottom
};

// The decoded images of one frame; each empty when the frame has none.
struct FrameImages {
    Image image;
    Image grey;
    Image colour;
    Image small;
    Image small8;
};

// One answer of a session call (the last one made): arguments, result, values written.
struct CallAnswer {
    std::vector<int64_t> args;
    int64_t nResult = 0;
    std::vector<int64_t> values;
};

struct ZdAnswer {
    int nResult = 0;
    std::vector<int32_t> entries;  // kZdEntries
};

struct SessionRecord {
    int nVersion = kFormatVersion;
    std::string recorderVersion;
    std::string makerLibrary;
    std::string started;  // UTC, ISO 8601
    std::map<std::string, CallAnswer> calls;
    std::map<int, ZdAnswer> zdTables;  // by ZOLV_LoadZDTable's second argument (0 or 1)
    int64_t nFrames = 0;
    int64_t nDropped = 0;
    bool bComplete = false;  // the recorder closed the session
    std::string stopped;     // why recording stopped early; empty when it did not
};

// One line of frames.jsonl that is a session call, as it happened.
struct CallEvent {
    std::string name;
    double fTimeMs = 0.0;
    CallAnswer answer;
};

// The named fields of a 188-byte tracking record.
struct PeakFields {
    std::array<std::array<int32_t, 4>, 2> box{};
    std::array<std::array<float, 3>, 2> peak{};
    std::array<std::array<float, 3>, 2> center{};
    std::array<int32_t, 2> valid{};
    std::array<std::array<int32_t, 4>, 2> area{};
};
PeakFields DecodePeak(const PeakBytes& bytes);

}  // namespace rec
