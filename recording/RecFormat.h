// The recording format (docs/recording.md): a folder with session.json (the session's calls and
// totals), frames.jsonl (one line per frame: every entry the viewer called, its arguments and
// answer; and one line per session call as it happened) and PNG files the lines name. This file
// turns those records into text and back; nothing here touches a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "recording/RecPng.h"

namespace rec {

inline constexpr int kFormatVersion = 1;
inline constexpr char kFormatName[] = "zolvEYE recording";
inline constexpr char kSessionFile[] = "session.json";
inline constexpr char kFramesFile[] = "frames.jsonl";

inline constexpr size_t kPeakInfoBytes = 188;
inline constexpr size_t kHeaderBytes = 40;
// The frame buffer's pixel area: no image of a recording may be larger.
inline constexpr int kMaxImageWidth = 1280;
inline constexpr int kMaxImageHeight = 720;
inline constexpr size_t kMaxImageBytes = size_t{kMaxImageWidth} * kMaxImageHeight * 3;
inline constexpr int kZdEntries = 2048;
inline constexpr int kMaxObjectRects = 64;
// A frame line is a few kilobytes; session.json about 30.
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;
inline constexpr size_t kMaxSessionBytes = size_t{4} << 20;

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

// Text of a record: a frame's or a call's line ends in '\n'.
std::string FrameToJsonLine(const FrameRecord& frame);
std::string CallToJsonLine(const CallEvent& call);
std::string SessionToJson(const SessionRecord& session);

// What one line of frames.jsonl holds.
enum class ELineKind { Frame, Call };

// Parses a line (without its '\n'); false with the reason for anything that is not a valid
// record of this version. Names of files are checked to stay inside the folder.
bool ParseLine(std::string_view line, ELineKind* kind, FrameRecord* frame, CallEvent* call,
               std::string* err);
bool ParseSession(std::string_view text, SessionRecord* out, std::string* err);

// File names of a frame's images: depth/000012.png and so on.
std::string FrameFileName(const char* folder, int64_t frame);

// Whether name may be a file of the recording: relative, without '..', plain characters.
bool IsSafeRelativeName(std::string_view name);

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
