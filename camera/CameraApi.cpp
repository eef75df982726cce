#include "camera/CameraApi.h"

#include <type_traits>

#include "camera/LibrarySearch.h"
#include "platform/ExecutablePath.h"
#include "platform/ExitWatchdog.h"

CameraApi g_cam;
int g_nPType = 0;
int g_nCamMode = 0;

namespace {

// The entries as the library exports them; g_cam holds the marked forms below, so that every
// call names itself to the exit watchdog while it runs (platform/ExitWatchdog.h): a call that
// never returns is named when the process has to end without it.
CameraApi g_libraryEntries;

template <auto Member>
WatchedCallName g_entryName{"camera library", ""};

template <auto Member, typename Fn>
struct MarkedEntry;

template <auto Member, typename R, typename... A>
struct MarkedEntry<Member, R(ZOLV_CALL*)(A...)> {
    static R ZOLV_CALL Call(A... args) {
        const CWatchedCall call(g_entryName<Member>);
        return (g_libraryEntries.*Member)(args...);
    }
};

template <auto Member>
void Resolve(const CModule& module, CameraApi& api, const char* name) {
    using Fn = std::remove_reference_t<decltype(api.*Member)>;
    const Fn entry = reinterpret_cast<Fn>(module.GetProcAddress(name));
    g_libraryEntries.*Member = entry;
    g_entryName<Member>.entry = name;
    api.*Member = entry != nullptr ? &MarkedEntry<Member, Fn>::Call : nullptr;
}

void ResolveAll(const CModule& module, CameraApi& api) {
    ForEachCameraEntry([&]<auto Member>(const char* name) { Resolve<Member>(module, api, name); });
}

}  // namespace

std::string ExecutableDirectory() {
    return DirectoryOf(ExecutablePath());
}

std::string DescribeCameraLibrarySearch() {
    std::string dir = ExecutableDirectory();
    if (dir.empty()) {
        dir = "the viewer's own folder";
    }
    return std::string("The camera is reached through the maker's camera library, ") +
           kCameraLibraryName + ". It is looked for in\n  " + dir + "\n" +
           DescribeSearchAfterOwnFolder();
}

const CameraApi& LibraryEntries() {
    return g_libraryEntries;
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
    g_libraryEntries = CameraApi{};
    module.Free();
}

void ReleaseCameraLibrary(CModule& module) {
    g_cam = CameraApi{};
    g_libraryEntries = CameraApi{};
    // Deliberately not unmapped: a library may leave a thread of its own running after
    // ExitZolvCam (or a failed InitZolvCam) returns, and that thread must never run into
    // unmapped code. Loading it again takes the same mapping; it goes when the process ends.
    module.Release();
}
