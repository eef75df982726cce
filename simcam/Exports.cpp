// The library's entry points: C linkage, the binding's calling convention, the only symbols
// the library exports (the export lists are made from camera/CameraEntries.h).
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "simcam/SimCamera.h"
#if defined(ZOLV_HAVE_PLAYBACK)
#include "simcam/SimPlaybackCamera.h"
#endif
#include "simcam/SimSystem.h"
#include "system/CaughtFailure.h"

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

// Each entry's behaviour, a function of this file: the exported forms below call it.
namespace behaviour {

static int ZOLV_CALL ZOLV_IsCameraConnected(void) {
    return Device([&](auto& c) { return c.IsConnected(); });
}

// window is the host's ZolvMessagePort on Linux, its window handle on Windows; arg3 and arg4 carry
// nothing this camera uses.
static int ZOLV_CALL InitZolvCam(void* window, unsigned int message, int, int, void* buf0,
                                 void* buf1, void* buf2, int camMode) {
    Trace("InitZolvCam");
    return Device([&](auto& c) { return c.Init(window, message, buf0, buf1, buf2, camMode); });
}

static int ZOLV_CALL ExitZolvCam(void) {
    Trace("ExitZolvCam");
    return Device([&](auto& c) { return c.Exit(); });
}

static int ZOLV_CALL ZOLV_StartCam(int) {
    Trace("ZOLV_StartCam");
    return Device([&](auto& c) { return c.Start(); });
}

static int ZOLV_CALL ZOLV_StopCam(int) {
    Trace("ZOLV_StopCam");
    return Device([&](auto& c) { return c.Stop(); });
}

static int ZOLV_CALL ZOLV_SetDepthRange(int nearMm, int farMm) {
    return Device([&](auto& c) { return c.SetDepthRange(nearMm, farMm); });
}

static int ZOLV_CALL ZOLV_SetResolution(int, int width, int height) {
    return Device([&](auto& c) { return c.SetResolution(width, height); });
}

static int ZOLV_CALL ZOLV_GetImage(void* buffer, int mode, int, int, int, int* out, int, int) {
    return Device([&](auto& c) { return c.GetImage(buffer, mode, out); });
}

static int ZOLV_CALL ZOLV_GetGrayImage(void* buffer) {
    return Device([&](auto& c) { return c.GetGrayImage(buffer); });
}

static int ZOLV_CALL ZOLV_GetColorImage(void* buffer) {
    return Device([&](auto& c) { return c.GetColorImage(buffer); });
}

static int ZOLV_CALL ZOLV_SetZoom(int zoom) {
    return Device([&](auto& c) { return c.SetZoom(zoom); });
}

static int ZOLV_CALL ZOLV_LoadZDTable(int* table, int qvga) {
    return Device([&](auto& c) { return c.LoadZDTable(table, qvga); });
}

static unsigned char* ZOLV_CALL ZOLV_GetSmallImage(int* width, int* height) {
    return Device([&](auto& c) { return c.GetSmallImage(width, height); });
}

static unsigned short* ZOLV_CALL ZOLV_GetSmallImageW(int* width, int* height) {
    return Device([&](auto& c) { return c.GetSmallImageW(width, height); });
}

static int ZOLV_CALL ZOLV_IsNearObject(void) {
    return Device([&](auto& c) { return c.IsNearObject(); });
}

static int ZOLV_CALL ZOLV_GetPeakPos(void* peakInfo) {
    return Device([&](auto& c) { return c.GetPeakPos(peakInfo); });
}

static int ZOLV_CALL ZOLV_GetObject(void* rects, int capacity) {
    return Device([&](auto& c) { return c.GetObject(rects, capacity); });
}

static int ZOLV_CALL ZOLV_SetEnableNear(int enable) {
    return Device([&](auto& c) { return c.SetEnableNear(enable); });
}

static int ZOLV_CALL ZOLV_GetDeviceInfo(int which, int* twoInts) {
    return Device([&](auto& c) { return c.GetDeviceInfo(which, twoInts); });
}

static int ZOLV_CALL ZOLV_GetPType(int which) {
    return Device([&](auto& c) { return c.GetPType(which); });
}

static int ZOLV_CALL ZOLV_SetSavingMode(int mode) {
    return Device([&](auto& c) { return c.SetSavingMode(mode); });
}

}  // namespace behaviour

namespace {

// Nothing thrown crosses an entry: a failure inside one (memory, above all) is said on standard
// error, once for each entry, and the entry answers as an absent camera would.
template <typename F>
auto Guarded(const char* entry, F body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        static std::atomic<bool> s_bSaid{false};
        if (!s_bSaid.exchange(true)) {
            std::fprintf(stderr, "%s: %s failed (%s); it answers as no camera\n",
                         simcam::kLibraryName, entry, CaughtFailure());
            std::fflush(stderr);
        }
        return {};
    }
}

}  // namespace

// The library's exports: every entry of camera/CameraEntries.h, each its behaviour above behind
// its guard.
#define ZOLV_SIMCAM_EXPORT(R, name, params, args)                    \
    ZOLV_CAMERA_EXPORT R ZOLV_CALL name params {                     \
        return Guarded(#name, [&] { return behaviour::name args; }); \
    }
ZOLV_CAMERA_ENTRIES(ZOLV_SIMCAM_EXPORT)
#undef ZOLV_SIMCAM_EXPORT

// Each entry has exactly the type the viewer resolves it as, calling convention included.
ZOLV_CHECK_CAMERA_ENTRIES()
