// The camera library's entries, listed once. Everything that names every entry is made from
// this list: the binding's types and table (camera/CameraApi.h), its resolve step, the
// recorder's forwarders, the recording's known call names, each library's exports, its
// signature checks and its one guard per entry, and the export lists of the libraries that take
// the maker's library's place (.def and version script, written by cmake/CameraEntries.cmake).
//
// ZOLV_CAMERA_ENTRIES(X) calls X(result, name, (parameters), (arguments)) once per entry, in the
// order the maker's header gives them. InitZolvCam's window argument is the host's window handle
// on Windows and a ZolvMessagePort (platform/MessagePort.h) elsewhere, whose post the library
// calls once per frame. A new entry is one line here (one line each: the build
// reads the names from this file) and its behaviour where a library has one.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>

// clang-format off
#define ZOLV_CAMERA_ENTRIES(X) \
    X(int, ZOLV_IsCameraConnected, (void), ()) \
    X(int, InitZolvCam, (void* window, unsigned int message, int arg3, int arg4, void* buf0, void* buf1, void* buf2, int camMode), (window, message, arg3, arg4, buf0, buf1, buf2, camMode)) \
    X(int, ExitZolvCam, (void), ()) \
    X(int, ZOLV_StartCam, (int a), (a)) \
    X(int, ZOLV_StopCam, (int a), (a)) \
    X(int, ZOLV_SetDepthRange, (int nearMm, int farMm), (nearMm, farMm)) \
    X(int, ZOLV_SetResolution, (int a, int width, int height), (a, width, height)) \
    X(int, ZOLV_GetImage, (void* buffer, int mode, int a3, int a4, int a5, int* out, int a7, int a8), (buffer, mode, a3, a4, a5, out, a7, a8)) \
    X(int, ZOLV_GetGrayImage, (void* buffer), (buffer)) \
    X(int, ZOLV_GetColorImage, (void* buffer), (buffer)) \
    X(int, ZOLV_SetZoom, (int zoom), (zoom)) \
    X(int, ZOLV_LoadZDTable, (int* table, int qvga), (table, qvga)) \
    X(unsigned char*, ZOLV_GetSmallImage, (int* width, int* height), (width, height)) \
    X(unsigned short*, ZOLV_GetSmallImageW, (int* width, int* height), (width, height)) \
    X(int, ZOLV_IsNearObject, (void), ()) \
    X(int, ZOLV_GetPeakPos, (void* peakInfo), (peakInfo)) \
    X(int, ZOLV_GetObject, (void* rects, int capacity), (rects, capacity)) \
    X(int, ZOLV_SetEnableNear, (int enable), (enable)) \
    X(int, ZOLV_GetDeviceInfo, (int which, int* twoInts), (which, twoInts)) \
    X(int, ZOLV_GetPType, (int which), (which)) \
    X(int, ZOLV_SetSavingMode, (int mode), (mode))
// clang-format on

// Calling convention of the library's entries. The maker documents C names; __cdecl unless a
// build defines ZOLV_CAMERA_STDCALL for a library built with __stdcall.
#if defined(_WIN32) && !defined(_WIN64)
#if defined(ZOLV_CAMERA_STDCALL)
#define ZOLV_CALL __stdcall
#else
#define ZOLV_CALL __cdecl
#endif
#else
#define ZOLV_CALL
#endif

// How a library in the maker's place exports an entry: C linkage, and visible where a build
// hides everything else (the export lists name the same entries).
#if defined(_WIN32)
#define ZOLV_CAMERA_EXPORT extern "C"
#else
#define ZOLV_CAMERA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// One pointer type per entry: PFN_<name>. (params and args are parenthesised lists already.)
extern "C" {
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define ZOLV_ENTRY_TYPEDEF(R, name, params, args) typedef R(ZOLV_CALL* PFN_##name) params;
ZOLV_CAMERA_ENTRIES(ZOLV_ENTRY_TYPEDEF)
#undef ZOLV_ENTRY_TYPEDEF
}

// The entries by number, in the list's order, for code that handles each one alike.
enum class ECameraEntry : int {
#define ZOLV_ENTRY_ENUM(R, name, params, args) name,
    ZOLV_CAMERA_ENTRIES(ZOLV_ENTRY_ENUM)
#undef ZOLV_ENTRY_ENUM
};

inline constexpr const char* kCameraEntryNames[] = {
#define ZOLV_ENTRY_NAME(R, name, params, args) #name,
    ZOLV_CAMERA_ENTRIES(ZOLV_ENTRY_NAME)
#undef ZOLV_ENTRY_NAME
};
inline constexpr size_t kCameraEntryCount = std::size(kCameraEntryNames);

constexpr const char* CameraEntryName(ECameraEntry entry) {
    return kCameraEntryNames[static_cast<size_t>(entry)];
}

// True when name is one of the library's entries (a recording names calls by them).
constexpr bool IsCameraEntryName(std::string_view name) {
    for (const char* entry : kCameraEntryNames) {
        if (name == entry) {
            return true;
        }
    }
    return false;
}

// In a library that implements the entries, after their definitions: every entry of the list is
// defined there with exactly the binding's type, calling convention included. A missing one is
// named by the compiler ("'::ZOLV_...' has not been declared"). A library that exports only
// some entries checks each with ZOLV_CHECK_CAMERA_ENTRY(name).
#define ZOLV_CHECK_CAMERA_ENTRY(name)                            \
    static_assert(std::is_same_v<decltype(&::name), PFN_##name>, \
                  #name " differs from the camera library's entry");
#define ZOLV_CHECK_ENTRY_TYPE(R, name, params, args) ZOLV_CHECK_CAMERA_ENTRY(name)
#define ZOLV_CHECK_CAMERA_ENTRIES() ZOLV_CAMERA_ENTRIES(ZOLV_CHECK_ENTRY_TYPE)
