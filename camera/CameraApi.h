// The camera library's entry points, resolved by name at run time. Any entry may be absent
// (null); every caller checks before calling and uses 0 or null as the result.
#pragma once

#include <string>
#include <type_traits>

#include "camera/CameraEntries.h"
#include "platform/MessagePort.h"
#include "platform/WinTypes.h"
#include "system/Module.h"

// Window message the camera library posts once per captured frame (WM_USER + 2).
inline constexpr UINT WM_FRAME_READY = WM_USER + 2;

// The binding's table: one member per entry of camera/CameraEntries.h, null while absent.
struct CameraApi {
#define ZOLV_ENTRY_MEMBER(R, name, params, args) PFN_##name name = nullptr;
    ZOLV_CAMERA_ENTRIES(ZOLV_ENTRY_MEMBER)
#undef ZOLV_ENTRY_MEMBER
};

// Calls f.template operator()<&CameraApi::name>(name) once per entry, in the list's order: a
// resolve step names the entries once, whichever loader it asks.
template <typename F>
void ForEachCameraEntry(F&& f) {
#define ZOLV_ENTRY_VISIT(R, name, params, args) f.template operator()<&CameraApi::name>(#name);
    ZOLV_CAMERA_ENTRIES(ZOLV_ENTRY_VISIT)
#undef ZOLV_ENTRY_VISIT
}

// Fills api from lookup(name) (the loader's address for a name, null when absent).
template <typename Lookup>
void ResolveCameraEntries(CameraApi& api, Lookup&& lookup) {
    ForEachCameraEntry([&]<auto Member>(const char* name) {
        using Fn = std::remove_reference_t<decltype(api.*Member)>;
        api.*Member = reinterpret_cast<Fn>(lookup(name));
    });
}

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
