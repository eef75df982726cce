// The library's entry points: C linkage, the binding's calling convention, the only symbols
// the library exports (exports.map narrows the shared object to them, zolvEYE_CAM.def names
// them for the DLL).
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "simcam/SimCamera.h"
#if defined(ZOLV_HAVE_PLAYBACK)
#include "simcam/SimPlaybackCamera.h"
#endif
#include "simcam/SimSystem.h"

#if defined(_WIN32)
#define ZOLV_EXPORT extern "C"
#else
#define ZOLV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The library's first use writes one line on standard error: that this is the stand-in, which
// version, and the file it was loaded from. A camera owner can tell from it whether the viewer
// found the maker's library (which says nothing of the sort) or this one, and where.
void AnnounceOnce() {
    [[maybe_unused]] static const bool s_bAnnounced = [] {
        const std::string path = simcam::LibraryFilePath();
        std::fprintf(stderr, "%s: stand-in camera (simulated), version %s, %s\n",
                     simcam::kLibraryName, ZOLV_STANDIN_VERSION,
                     path.empty() ? "(file unknown)" : path.c_str());
        std::fflush(stderr);
        return true;
    }();
}

// With ZOLVCAM_TRACE=1 the connection's life is told on standard error, one line per call, so a
// test can see that the host opened and closed it.
void Trace(const char* call) {
    AnnounceOnce();  // before any trace line, whichever entry comes first
    const char* trace = simcam::EnvironmentValue("ZOLVCAM_TRACE");
    if (trace != nullptr && std::strcmp(trace, "1") == 0) {
        std::fprintf(stderr, "%s: %s\n", simcam::kLibraryName, call);
        std::fflush(stderr);
    }
}

// The camera every entry answers for, chosen on first use: a recording's playback when
// ZOLVCAM_PLAYBACK names one, the simulation otherwise.
simcam::CSimStream& Camera() {
    AnnounceOnce();
#if defined(ZOLV_HAVE_PLAYBACK)
    if (simcam::PlaysRecording()) {
        static simcam::CPlaybackCamera s_player;
        return s_player;
    }
#endif
    static simcam::CSimCamera s_camera;
    return s_camera;
}

template <typename F>
auto Device(F f) {
    return f(Camera());
}

}  // namespace

ZOLV_EXPORT int ZOLV_CALL ZOLV_IsCameraConnected(void) {
    return Device([&](auto& c) { return c.IsConnected(); });
}

// window is the host's ZolvMessagePort on Linux, its window handle on Windows; arg3 and arg4 carry
// nothing this camera uses.
ZOLV_EXPORT int ZOLV_CALL InitZolvCam(void* window, unsigned int message, int, int, void* buf0,
                                      void* buf1, void* buf2, int camMode) {
    Trace("InitZolvCam");
    return Device([&](auto& c) { return c.Init(window, message, buf0, buf1, buf2, camMode); });
}

ZOLV_EXPORT int ZOLV_CALL ExitZolvCam(void) {
    Trace("ExitZolvCam");
    return Device([&](auto& c) { return c.Exit(); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_StartCam(int) {
    Trace("ZOLV_StartCam");
    return Device([&](auto& c) { return c.Start(); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_StopCam(int) {
    Trace("ZOLV_StopCam");
    return Device([&](auto& c) { return c.Stop(); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetDepthRange(int nearMm, int farMm) {
    return Device([&](auto& c) { return c.SetDepthRange(nearMm, farMm); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetResolution(int, int width, int height) {
    return Device([&](auto& c) { return c.SetResolution(width, height); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetImage(void* buffer, int mode, int, int, int, int* out, int, int) {
    return Device([&](auto& c) { return c.GetImage(buffer, mode, out); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetGrayImage(void* buffer) {
    return Device([&](auto& c) { return c.GetGrayImage(buffer); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetColorImage(void* buffer) {
    return Device([&](auto& c) { return c.GetColorImage(buffer); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetZoom(int zoom) {
    return Device([&](auto& c) { return c.SetZoom(zoom); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_LoadZDTable(int* table, int qvga) {
    return Device([&](auto& c) { return c.LoadZDTable(table, qvga); });
}

ZOLV_EXPORT unsigned char* ZOLV_CALL ZOLV_GetSmallImage(int* width, int* height) {
    return Device([&](auto& c) { return c.GetSmallImage(width, height); });
}

ZOLV_EXPORT unsigned short* ZOLV_CALL ZOLV_GetSmallImageW(int* width, int* height) {
    return Device([&](auto& c) { return c.GetSmallImageW(width, height); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_IsNearObject(void) {
    return Device([&](auto& c) { return c.IsNearObject(); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetPeakPos(void* peakInfo) {
    return Device([&](auto& c) { return c.GetPeakPos(peakInfo); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetObject(void* rects, int capacity) {
    return Device([&](auto& c) { return c.GetObject(rects, capacity); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetEnableNear(int enable) {
    return Device([&](auto& c) { return c.SetEnableNear(enable); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetDeviceInfo(int which, int* twoInts) {
    return Device([&](auto& c) { return c.GetDeviceInfo(which, twoInts); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetPType(int which) {
    return Device([&](auto& c) { return c.GetPType(which); });
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetSavingMode(int mode) {
    return Device([&](auto& c) { return c.SetSavingMode(mode); });
}

// Each entry has exactly the type the viewer resolves it as, calling convention included.
static_assert(std::is_same_v<decltype(&ZOLV_IsCameraConnected), PFN_ZOLV_IsCameraConnected>);
static_assert(std::is_same_v<decltype(&InitZolvCam), PFN_InitZolvCam>);
static_assert(std::is_same_v<decltype(&ExitZolvCam), PFN_ExitZolvCam>);
static_assert(std::is_same_v<decltype(&ZOLV_StartCam), PFN_ZOLV_StartCam>);
static_assert(std::is_same_v<decltype(&ZOLV_StopCam), PFN_ZOLV_StopCam>);
static_assert(std::is_same_v<decltype(&ZOLV_SetDepthRange), PFN_ZOLV_SetDepthRange>);
static_assert(std::is_same_v<decltype(&ZOLV_SetResolution), PFN_ZOLV_SetResolution>);
static_assert(std::is_same_v<decltype(&ZOLV_GetImage), PFN_ZOLV_GetImage>);
static_assert(std::is_same_v<decltype(&ZOLV_GetGrayImage), PFN_ZOLV_GetGrayImage>);
static_assert(std::is_same_v<decltype(&ZOLV_GetColorImage), PFN_ZOLV_GetColorImage>);
static_assert(std::is_same_v<decltype(&ZOLV_SetZoom), PFN_ZOLV_SetZoom>);
static_assert(std::is_same_v<decltype(&ZOLV_LoadZDTable), PFN_ZOLV_LoadZDTable>);
static_assert(std::is_same_v<decltype(&ZOLV_GetSmallImage), PFN_ZOLV_GetSmallImage>);
static_assert(std::is_same_v<decltype(&ZOLV_GetSmallImageW), PFN_ZOLV_GetSmallImageW>);
static_assert(std::is_same_v<decltype(&ZOLV_IsNearObject), PFN_ZOLV_IsNearObject>);
static_assert(std::is_same_v<decltype(&ZOLV_GetPeakPos), PFN_ZOLV_GetPeakPos>);
static_assert(std::is_same_v<decltype(&ZOLV_GetObject), PFN_ZOLV_GetObject>);
static_assert(std::is_same_v<decltype(&ZOLV_SetEnableNear), PFN_ZOLV_SetEnableNear>);
static_assert(std::is_same_v<decltype(&ZOLV_GetDeviceInfo), PFN_ZOLV_GetDeviceInfo>);
static_assert(std::is_same_v<decltype(&ZOLV_GetPType), PFN_ZOLV_GetPType>);
static_assert(std::is_same_v<decltype(&ZOLV_SetSavingMode), PFN_ZOLV_SetSavingMode>);
