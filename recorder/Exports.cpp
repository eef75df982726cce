// The recorder's entry points: the camera library's 21, C linkage, the binding's calling
// convention, each passed to the maker's library through the recorder.
#include <type_traits>

#include "recorder/Recorder.h"
#include "recorder/RecorderSystem.h"

#if defined(_WIN32)
#define ZOLV_EXPORT extern "C"
#else
#define ZOLV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#include <new>

namespace {

// Windows: the recorder is made in place on first use and taken down by DllMain, which alone
// can tell FreeLibrary (no writer runs by then: a running one holds the DLL, see
// CLibraryThread) from the process ending (other threads killed wherever they were: the
// recorder is left alone).
std::atomic<recorder::CRecorder*> g_pRecorder{nullptr};

recorder::CRecorder& Recorder() {
    alignas(recorder::CRecorder) static unsigned char s_storage[sizeof(recorder::CRecorder)];
    static recorder::CRecorder* const s_pRecorder = [] {
        auto* p = new (s_storage) recorder::CRecorder(recorder::OwnFolder());
        g_pRecorder.store(p);
        return p;
    }();
    return *s_pRecorder;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // reserved is null for FreeLibrary. When the process ends, its other threads are gone,
    // perhaps in the middle of a call holding a lock, and the system unmaps everything anyway:
    // nothing is locked, joined, written or unloaded. Frames written by then are whole; one cut
    // short has no line in the frame list and so is absent.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        if (recorder::CRecorder* p = g_pRecorder.exchange(nullptr)) {
            p->~CRecorder();
        }
    }
    return TRUE;
}
#else
namespace {

recorder::CRecorder& Recorder() {
    static recorder::CRecorder s_recorder(recorder::OwnFolder());
    return s_recorder;
}

}  // namespace
#endif

ZOLV_EXPORT int ZOLV_CALL ZOLV_IsCameraConnected(void) {
    return Recorder().IsCameraConnected();
}

ZOLV_EXPORT int ZOLV_CALL InitZolvCam(void* window, unsigned int message, int arg3, int arg4,
                                      void* buf0, void* buf1, void* buf2, int camMode) {
    return Recorder().Init(window, message, arg3, arg4, buf0, buf1, buf2, camMode);
}

ZOLV_EXPORT int ZOLV_CALL ExitZolvCam(void) {
    return Recorder().Exit();
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_StartCam(int a) {
    return Recorder().StartCam(a);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_StopCam(int a) {
    return Recorder().StopCam(a);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetDepthRange(int nearMm, int farMm) {
    return Recorder().SetDepthRange(nearMm, farMm);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetResolution(int a, int width, int height) {
    return Recorder().SetResolution(a, width, height);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetImage(void* buffer, int mode, int a3, int a4, int a5, int* out,
                                        int a7, int a8) {
    return Recorder().GetImage(buffer, mode, a3, a4, a5, out, a7, a8);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetGrayImage(void* buffer) {
    return Recorder().GetGrayImage(buffer);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetColorImage(void* buffer) {
    return Recorder().GetColorImage(buffer);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetZoom(int zoom) {
    return Recorder().SetZoom(zoom);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_LoadZDTable(int* table, int qvga) {
    return Recorder().LoadZDTable(table, qvga);
}

ZOLV_EXPORT unsigned char* ZOLV_CALL ZOLV_GetSmallImage(int* width, int* height) {
    return Recorder().GetSmallImage(width, height);
}

ZOLV_EXPORT unsigned short* ZOLV_CALL ZOLV_GetSmallImageW(int* width, int* height) {
    return Recorder().GetSmallImageW(width, height);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_IsNearObject(void) {
    return Recorder().IsNearObject();
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetPeakPos(void* peakInfo) {
    return Recorder().GetPeakPos(peakInfo);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetObject(void* rects, int capacity) {
    return Recorder().GetObject(rects, capacity);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetEnableNear(int enable) {
    return Recorder().SetEnableNear(enable);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetDeviceInfo(int which, int* twoInts) {
    return Recorder().GetDeviceInfo(which, twoInts);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_GetPType(int which) {
    return Recorder().GetPType(which);
}

ZOLV_EXPORT int ZOLV_CALL ZOLV_SetSavingMode(int mode) {
    return Recorder().SetSavingMode(mode);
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
