#include "camera/CameraApi.h"

#include "camera/LibrarySearch.h"
#include "platform/ExecutablePath.h"

CameraApi g_cam;
int g_nPType = 0;
int g_nCamMode = 0;

namespace {

template <typename Fn>
void Resolve(const CModule& module, Fn& entry, const char* name) {
    entry = reinterpret_cast<Fn>(module.GetProcAddress(name));
}

void ResolveAll(const CModule& module, CameraApi& api) {
    Resolve(module, api.ZOLV_IsCameraConnected, "ZOLV_IsCameraConnected");
    Resolve(module, api.InitZolvCam, "InitZolvCam");
    Resolve(module, api.ExitZolvCam, "ExitZolvCam");
    Resolve(module, api.ZOLV_StartCam, "ZOLV_StartCam");
    Resolve(module, api.ZOLV_StopCam, "ZOLV_StopCam");
    Resolve(module, api.ZOLV_SetDepthRange, "ZOLV_SetDepthRange");
    Resolve(module, api.ZOLV_SetResolution, "ZOLV_SetResolution");
    Resolve(module, api.ZOLV_GetImage, "ZOLV_GetImage");
    Resolve(module, api.ZOLV_GetGrayImage, "ZOLV_GetGrayImage");
    Resolve(module, api.ZOLV_GetColorImage, "ZOLV_GetColorImage");
    Resolve(module, api.ZOLV_SetZoom, "ZOLV_SetZoom");
    Resolve(module, api.ZOLV_LoadZDTable, "ZOLV_LoadZDTable");
    Resolve(module, api.ZOLV_GetSmallImage, "ZOLV_GetSmallImage");
    Resolve(module, api.ZOLV_GetSmallImageW, "ZOLV_GetSmallImageW");
    Resolve(module, api.ZOLV_IsNearObject, "ZOLV_IsNearObject");
    Resolve(module, api.ZOLV_GetPeakPos, "ZOLV_GetPeakPos");
    Resolve(module, api.ZOLV_GetObject, "ZOLV_GetObject");
    Resolve(module, api.ZOLV_SetEnableNear, "ZOLV_SetEnableNear");
    Resolve(module, api.ZOLV_GetDeviceInfo, "ZOLV_GetDeviceInfo");
    Resolve(module, api.ZOLV_GetPType, "ZOLV_GetPType");
    Resolve(module, api.ZOLV_SetSavingMode, "ZOLV_SetSavingMode");
}

}  // namespace

std::string ExecutableDirectory() {
    return DirectoryOf(ExecutablePath());
}

bool LoadCameraLibraryFrom(CModule& module, const std::string& searchDir, std::string* pWhy) {
    UnloadCameraLibrary(module);
    if (!LoadCameraModule(module, searchDir, pWhy)) {
        return false;
    }
    ResolveAll(module, g_cam);
    return true;
}

bool LoadCameraLibrary(CModule& module, std::string* pWhy) {
    return LoadCameraLibraryFrom(module, ExecutableDirectory(), pWhy);
}

void UnloadCameraLibrary(CModule& module) {
    g_cam = CameraApi{};
    module.Free();
}
