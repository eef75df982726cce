#include "camera/CameraApi.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "camera/LibrarySearch.h"

CameraApi g_cam;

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

bool IsAbsolute(std::string_view dir) {
    return !dir.empty() && dir.front() == '/';
}

bool TryDirectory(CModule& module, std::string_view dir) {
    if (!IsAbsolute(dir)) {
        return false;
    }
    std::string path(dir);
    if (path.back() != '/') {
        path += '/';
    }
    path += kCameraLibraryName;
    return module.Load(path);
}

bool LoadFromSearchOrder(CModule& module, const std::string& firstDir) {
    if (TryDirectory(module, firstDir)) {
        return true;
    }
    const char* env = std::getenv("LD_LIBRARY_PATH");
    const std::string_view searchPath = env != nullptr ? env : "";
    // Absolute directories of the search path by full path; the loader's own search below
    // would also try relative elements, which name places under the current directory.
    for (const std::string_view dir : SplitSearchPath(searchPath)) {
        if (TryDirectory(module, dir)) {
            return true;
        }
    }
    if (SearchPathReachesWorkingDir(searchPath, kCameraLibraryName)) {
        module.Free();
        return false;
    }
    return module.Load(kCameraLibraryName);
}

}  // namespace

std::vector<std::string_view> SplitSearchPath(std::string_view searchPath) {
    std::vector<std::string_view> parts;
    // The loader ignores a search path that is set but empty.
    if (searchPath.empty()) {
        return parts;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = searchPath.find_first_of(":;", start);
        parts.push_back(
            searchPath.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

bool SearchPathReachesWorkingDir(std::string_view searchPath, const char* fileName) {
    for (const std::string_view dir : SplitSearchPath(searchPath)) {
        if (IsAbsolute(dir)) {
            continue;
        }
        // An empty element means the current directory; any other relative one lies below it.
        std::string path = dir.empty() ? std::string(".") : std::string(dir);
        path += '/';
        path += fileName;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            return true;
        }
    }
    return false;
}

std::string ExecutableDirectory() {
    char buf[4096];
    const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // A path that fills the buffer may have been cut short.
    if (len <= 0 || size_t(len) >= sizeof buf - 1) {
        return {};
    }
    std::string path(buf, size_t(len));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return path.substr(0, slash == 0 ? 1 : slash);
}

bool LoadCameraLibraryFrom(CModule& module, const std::string& searchDir) {
    UnloadCameraLibrary(module);
    if (!LoadFromSearchOrder(module, searchDir)) {
        return false;
    }
    ResolveAll(module, g_cam);
    return true;
}

bool LoadCameraLibrary(CModule& module) {
    return LoadCameraLibraryFrom(module, ExecutableDirectory());
}

void UnloadCameraLibrary(CModule& module) {
    g_cam = CameraApi{};
    module.Free();
}
