// A camera library that misbehaves in time rather than in values, for end-to-end runs of the
// real viewer: an entry that never returns, a thread of its own that keeps running (and
// posting) after ExitZolvCam has returned, or a camera that says it is connected and never
// delivers a frame. Every entry tells on standard error that it was called ("stuckcam: NAME"),
// before it hangs where it hangs.
//
// Settings, from the environment when each entry runs:
//   STUCKCAM_HANG    the name of one entry that never returns (e.g. ExitZolvCam)
//   STUCKCAM_STRAY   1: InitZolvCam starts a thread that runs and posts until the process ends
//   STUCKCAM_POSTS   0: nothing is ever posted (default 1: 30 frames a second from InitZolvCam
//                    until ExitZolvCam)
// Frames carry nothing: no tracking, no small image. The window argument is the host's
// ZolvMessagePort on Linux and its window handle on Windows (hostilecam/HostilePort_*.cpp).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "HostilePort.h"
#include "camera/CameraApi.h"

namespace {

bool Setting(const char* name, const char* value) {
    const char* s = hostilecam::EnvironmentValue(name);
    return s != nullptr && std::strcmp(s, value) == 0;
}

// Tells the call (a per-frame one only when it is the one to hang), then never returns from
// the one named in STUCKCAM_HANG.
void Enter(const char* entry, bool bPerFrame = false) {
    const bool bHang = Setting("STUCKCAM_HANG", entry);
    if (!bPerFrame || bHang) {
        std::fprintf(stderr, "stuckcam: %s\n", entry);
        std::fflush(stderr);
    }
    if (bHang) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
}

// Plain values only: a stray thread may still read them while the process runs its exit
// handlers.
ZolvMessagePort g_port{};
unsigned int g_nMessage = 0;
std::atomic<bool> g_bPosting{false};
std::atomic<int> g_nPosters{0};

void Poster(bool bStray) {
    while (bStray || g_bPosting.load()) {
        g_port.post(g_port.context, g_nMessage);
        std::this_thread::sleep_for(std::chrono::milliseconds(bStray ? 1 : 33));
    }
    g_nPosters.fetch_sub(1);
}

}  // namespace

ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_IsCameraConnected(void) {
    Enter("ZOLV_IsCameraConnected");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL InitZolvCam(void* window, unsigned int message, int, int, void*,
                                             void*, void*, int) {
    Enter("InitZolvCam");
    if (g_bPosting.load() || !hostilecam::PortFromWindowArg(window, &g_port)) {
        return 0;
    }
    g_nMessage = message;
    if (Setting("STUCKCAM_STRAY", "1")) {
        std::thread([] { Poster(true); }).detach();
    }
    if (!Setting("STUCKCAM_POSTS", "0")) {
        g_bPosting.store(true);
        g_nPosters.fetch_add(1);
        std::thread([] { Poster(false); }).detach();
    }
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ExitZolvCam(void) {
    Enter("ExitZolvCam");
    // Nothing posts once this returns, but the stray thread.
    g_bPosting.store(false);
    while (g_nPosters.load() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_StartCam(int) {
    Enter("ZOLV_StartCam");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_StopCam(int) {
    Enter("ZOLV_StopCam");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetDepthRange(int, int) {
    Enter("ZOLV_SetDepthRange");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetResolution(int, int, int) {
    Enter("ZOLV_SetResolution");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetImage(void*, int, int, int, int, int*, int, int) {
    Enter("ZOLV_GetImage", true);
    return 0;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetGrayImage(void*) {
    return 0;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetColorImage(void*) {
    return 0;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetZoom(int) {
    Enter("ZOLV_SetZoom");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_LoadZDTable(int*, int qvga) {
    Enter("ZOLV_LoadZDTable");
    return qvga;
}
ZOLV_CAMERA_EXPORT unsigned char* ZOLV_CALL ZOLV_GetSmallImage(int*, int*) {
    return nullptr;
}
ZOLV_CAMERA_EXPORT unsigned short* ZOLV_CALL ZOLV_GetSmallImageW(int*, int*) {
    Enter("ZOLV_GetSmallImageW", true);
    return nullptr;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_IsNearObject(void) {
    return 0;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetPeakPos(void*) {
    Enter("ZOLV_GetPeakPos", true);
    return 0;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetObject(void*, int) {
    return 0;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetEnableNear(int) {
    Enter("ZOLV_SetEnableNear");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetDeviceInfo(int, int*) {
    return 0;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetPType(int) {
    Enter("ZOLV_GetPType");
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetSavingMode(int) {
    Enter("ZOLV_SetSavingMode");
    return 1;
}

// Each entry has exactly the type the viewer resolves it as, calling convention included.
ZOLV_CHECK_CAMERA_ENTRIES()
