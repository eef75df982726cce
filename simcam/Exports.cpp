// The library's entry points: C linkage, the only symbols the shared object exports.
#include "simcam/SimCamera.h"

#define ZOLV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

simcam::CSimCamera& Camera() {
    static simcam::CSimCamera camera;
    return camera;
}

}  // namespace

ZOLV_EXPORT int ZOLV_IsCameraConnected(void) {
    return Camera().IsConnected();
}

// window is the host's ZolvMessagePort; arg3 and arg4 carry nothing this camera uses.
ZOLV_EXPORT int InitZolvCam(void* window, unsigned int message, int, int, void* buf0, void* buf1,
                            void* buf2, int camMode) {
    return Camera().Init(window, message, buf0, buf1, buf2, camMode);
}

ZOLV_EXPORT int ExitZolvCam(void) {
    return Camera().Exit();
}

ZOLV_EXPORT int ZOLV_StartCam(int) {
    return Camera().Start();
}

ZOLV_EXPORT int ZOLV_StopCam(int) {
    return Camera().Stop();
}

ZOLV_EXPORT int ZOLV_SetDepthRange(int nearMm, int farMm) {
    return Camera().SetDepthRange(nearMm, farMm);
}

ZOLV_EXPORT int ZOLV_SetResolution(int, int width, int height) {
    return Camera().SetResolution(width, height);
}

ZOLV_EXPORT int ZOLV_GetImage(void* buffer, int mode, int, int, int, int* out, int, int) {
    return Camera().GetImage(buffer, mode, out);
}

ZOLV_EXPORT int ZOLV_GetGrayImage(void* buffer) {
    return Camera().GetGrayImage(buffer);
}

ZOLV_EXPORT int ZOLV_GetColorImage(void* buffer) {
    return Camera().GetColorImage(buffer);
}

ZOLV_EXPORT int ZOLV_SetZoom(int zoom) {
    return Camera().SetZoom(zoom);
}

ZOLV_EXPORT int ZOLV_LoadZDTable(int* table, int qvga) {
    return Camera().LoadZDTable(table, qvga);
}

ZOLV_EXPORT unsigned char* ZOLV_GetSmallImage(int* width, int* height) {
    return Camera().GetSmallImage(width, height);
}

ZOLV_EXPORT unsigned short* ZOLV_GetSmallImageW(int* width, int* height) {
    return Camera().GetSmallImageW(width, height);
}

ZOLV_EXPORT int ZOLV_IsNearObject(void) {
    return Camera().IsNearObject();
}

ZOLV_EXPORT int ZOLV_GetPeakPos(void* peakInfo) {
    return Camera().GetPeakPos(peakInfo);
}

ZOLV_EXPORT int ZOLV_GetObject(void* rects, int capacity) {
    return Camera().GetObject(rects, capacity);
}

ZOLV_EXPORT int ZOLV_SetEnableNear(int enable) {
    return Camera().SetEnableNear(enable);
}

ZOLV_EXPORT int ZOLV_GetDeviceInfo(int which, int* twoInts) {
    return Camera().GetDeviceInfo(which, twoInts);
}

ZOLV_EXPORT int ZOLV_GetPType(int which) {
    return Camera().GetPType(which);
}

ZOLV_EXPORT int ZOLV_SetSavingMode(int mode) {
    return Camera().SetSavingMode(mode);
}
