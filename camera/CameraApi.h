// The camera library's entry points, resolved by name at run time. Any entry may be absent
// (null); every caller checks before calling and uses 0 or null as the result.
#pragma once

#include <string>

#include "platform/MessagePort.h"
#include "platform/Module.h"
#include "platform/WinTypes.h"

// Window message the camera library posts once per captured frame (WM_USER + 2).
inline constexpr UINT WM_FRAME_READY = WM_USER + 2;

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

extern "C" {
// The window argument of InitZolvCam: the dialog's window handle on Windows; elsewhere a
// ZolvMessagePort (platform/MessagePort.h) whose post the library calls once per frame.
typedef int(ZOLV_CALL* PFN_ZOLV_IsCameraConnected)(void);
typedef int(ZOLV_CALL* PFN_InitZolvCam)(void* window, unsigned int message, int arg3, int arg4,
                                        void* buf0, void* buf1, void* buf2, int camMode);
typedef int(ZOLV_CALL* PFN_ExitZolvCam)(void);
typedef int(ZOLV_CALL* PFN_ZOLV_StartCam)(int);
typedef int(ZOLV_CALL* PFN_ZOLV_StopCam)(int);
typedef int(ZOLV_CALL* PFN_ZOLV_SetDepthRange)(int nearMm, int farMm);
typedef int(ZOLV_CALL* PFN_ZOLV_SetResolution)(int, int width, int height);
typedef int(ZOLV_CALL* PFN_ZOLV_GetImage)(void* buffer, int mode, int, int, int, int* out, int,
                                          int);
typedef int(ZOLV_CALL* PFN_ZOLV_GetGrayImage)(void* buffer);
typedef int(ZOLV_CALL* PFN_ZOLV_GetColorImage)(void* buffer);
typedef int(ZOLV_CALL* PFN_ZOLV_SetZoom)(int zoom);
typedef int(ZOLV_CALL* PFN_ZOLV_LoadZDTable)(int* table, int qvga);
typedef unsigned char*(ZOLV_CALL* PFN_ZOLV_GetSmallImage)(int* width, int* height);
typedef unsigned short*(ZOLV_CALL* PFN_ZOLV_GetSmallImageW)(int* width, int* height);
typedef int(ZOLV_CALL* PFN_ZOLV_IsNearObject)(void);
typedef int(ZOLV_CALL* PFN_ZOLV_GetPeakPos)(void* peakInfo);
typedef int(ZOLV_CALL* PFN_ZOLV_GetObject)(void* rects, int capacity);
typedef int(ZOLV_CALL* PFN_ZOLV_SetEnableNear)(int);
typedef int(ZOLV_CALL* PFN_ZOLV_GetDeviceInfo)(int, int* twoInts);
typedef int(ZOLV_CALL* PFN_ZOLV_GetPType)(int);
typedef int(ZOLV_CALL* PFN_ZOLV_SetSavingMode)(int);
}

struct CameraApi {
    PFN_ZOLV_IsCameraConnected ZOLV_IsCameraConnected = nullptr;
    PFN_InitZolvCam InitZolvCam = nullptr;
    PFN_ExitZolvCam ExitZolvCam = nullptr;
    PFN_ZOLV_StartCam ZOLV_StartCam = nullptr;
    PFN_ZOLV_StopCam ZOLV_StopCam = nullptr;
    PFN_ZOLV_SetDepthRange ZOLV_SetDepthRange = nullptr;
    PFN_ZOLV_SetResolution ZOLV_SetResolution = nullptr;
    PFN_ZOLV_GetImage ZOLV_GetImage = nullptr;
    PFN_ZOLV_GetGrayImage ZOLV_GetGrayImage = nullptr;
    PFN_ZOLV_GetColorImage ZOLV_GetColorImage = nullptr;
    PFN_ZOLV_SetZoom ZOLV_SetZoom = nullptr;
    PFN_ZOLV_LoadZDTable ZOLV_LoadZDTable = nullptr;
    PFN_ZOLV_GetSmallImage ZOLV_GetSmallImage = nullptr;
    PFN_ZOLV_GetSmallImageW ZOLV_GetSmallImageW = nullptr;
    PFN_ZOLV_IsNearObject ZOLV_IsNearObject = nullptr;
    PFN_ZOLV_GetPeakPos ZOLV_GetPeakPos = nullptr;
    PFN_ZOLV_GetObject ZOLV_GetObject = nullptr;
    PFN_ZOLV_SetEnableNear ZOLV_SetEnableNear = nullptr;
    PFN_ZOLV_GetDeviceInfo ZOLV_GetDeviceInfo = nullptr;
    PFN_ZOLV_GetPType ZOLV_GetPType = nullptr;
    PFN_ZOLV_SetSavingMode ZOLV_SetSavingMode = nullptr;
};

// The process-wide binding; all entries absent until LoadCameraLibrary succeeds.
extern CameraApi g_cam;

// Product type reported by the library, and the camera mode derived from it.
extern int g_nPType;
extern int g_nCamMode;

// Loads the camera library from the directory that holds the running executable, else from
// the system's library folders (never the current directory), and resolves every entry into
// g_cam. False when the file cannot be loaded; module stays unloaded then.
// pWhy, when given, receives every path tried with the loader's reason when nothing loads.
bool LoadCameraLibrary(CModule& module, std::string* pWhy = nullptr);

// Same, looking in searchDir first instead of the executable's directory (tests).
bool LoadCameraLibraryFrom(CModule& module, const std::string& searchDir,
                           std::string* pWhy = nullptr);

// The loaded library's own entry points, as it exports them (g_cam holds forms that name each
// call to the exit watchdog and then call these): which file an entry lives in, for tests.
const CameraApi& LibraryEntries();

// Clears every entry of g_cam and unloads the module.
void UnloadCameraLibrary(CModule& module);

// Clears every entry of g_cam and lets go of the module without unloading it: it stays mapped
// until the process ends, since code of the library's own threads may still run after
// ExitZolvCam (or a failed InitZolvCam) returned. What the viewer does with a library it opened.
void ReleaseCameraLibrary(CModule& module);
