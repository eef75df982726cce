// A host that loads the recorder (zolvEYE_CAM.dll, with the stand-in beside it as
// zolvEYE_CAM.maker.dll) from a folder, streams until the recorder has written a few frames
// and, while its writer is still busy, leaves in one of the ways a host can:
//   exit     ExitZolvCam, then FreeLibrary
//   reopen   ExitZolvCam, the camera opened and streamed again, ExitZolvCam, FreeLibrary
//   unload   FreeLibrary without ExitZolvCam
//   process  the process ends with the library loaded and the camera streaming
// FreeLibrary runs on a thread of its own, watched: a deadlock under the loader lock is
// status 3 after ten seconds rather than a hang. recorder_unload_test.cpp runs it.
// Usage: recorder_unload_child MODE FOLDER FRAMES
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "camera/CameraApi.h"
#include "camera/Records.h"

namespace {

constexpr UINT kFrameMessage = WM_APP + 7;

std::wstring Wide(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(n > 0 ? size_t(n) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    out.pop_back();
    return out;
}

template <typename T>
bool Resolve(HMODULE lib, const char* name, T* entry) {
    *entry = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
    if (*entry == nullptr) {
        std::fprintf(stderr, "recorder_unload_child: no %s\n", name);
    }
    return *entry != nullptr;
}

DWORD WINAPI FreeOnThread(void* lib) {
    FreeLibrary(static_cast<HMODULE>(lib));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: recorder_unload_child exit|reopen|unload|process FOLDER FRAMES\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int frames = std::atoi(argv[3]);
    // The folder arrives as UTF-8 in the environment (the command line's code page may not
    // hold its name).
    wchar_t folder[1024];
    const DWORD nFolder = GetEnvironmentVariableW(L"UNLOAD_FOLDER", folder, 1024);
    const std::wstring dll =
        (nFolder > 0 && nFolder < 1024 ? std::wstring(folder) : Wide(argv[2])) +
        L"\\zolvEYE_CAM.dll";
    HMODULE lib = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (lib == nullptr) {
        std::fprintf(stderr, "recorder_unload_child: cannot load the recorder (%lu)\n",
                     GetLastError());
        return 1;
    }
    PFN_InitZolvCam init = nullptr;
    PFN_ExitZolvCam exitCam = nullptr;
    PFN_ZOLV_StartCam start = nullptr;
    PFN_ZOLV_GetSmallImageW small = nullptr;
    PFN_ZOLV_GetPeakPos peak = nullptr;
    if (!Resolve(lib, "InitZolvCam", &init) || !Resolve(lib, "ExitZolvCam", &exitCam) ||
        !Resolve(lib, "ZOLV_StartCam", &start) || !Resolve(lib, "ZOLV_GetSmallImageW", &small) ||
        !Resolve(lib, "ZOLV_GetPeakPos", &peak)) {
        return 1;
    }
    HWND hwnd =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (hwnd == nullptr || init(hwnd, kFrameMessage, -1, 30, nullptr, nullptr, nullptr, 0) == 0) {
        std::fprintf(stderr, "recorder_unload_child: the camera did not open\n");
        return 1;
    }
    // The frame path's entries for each frame-ready message: each frame a depth picture for
    // the writer to encode. One frame more is begun and left open: its calls have been made,
    // no later call closes it.
    const auto stream = [&] {
        start(0);
        int handled = 0;
        MSG msg;
        while (handled < frames && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == kFrameMessage) {
                PeakInfo info{};
                peak(&info);
                int w = 0;
                int h = 0;
                small(&w, &h);
                ++handled;
            }
        }
        PeakInfo info{};
        peak(&info);
        return handled;
    };
    int handled = stream();
    if (mode == "reopen") {
        exitCam();
        if (init(hwnd, kFrameMessage, -1, 30, nullptr, nullptr, nullptr, 0) == 0) {
            std::fprintf(stderr, "recorder_unload_child: the camera did not open again\n");
            return 1;
        }
        handled += stream();
    }
    std::printf("recorder_unload_child: %d frames, leaving by %s\n", handled, mode.c_str());
    std::fflush(stdout);
    if (mode == "process") {
        std::exit(0);  // runs the C runtime's exit: DLL_PROCESS_DETACH with the process ending
    }
    if (mode == "exit" || mode == "reopen") {
        exitCam();
    } else if (mode != "unload") {
        return 2;
    }
    HANDLE thread = CreateThread(nullptr, 0, &FreeOnThread, lib, 0, nullptr);
    if (thread == nullptr || WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "recorder_unload_child: FreeLibrary did not return\n");
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    CloseHandle(thread);
    return 0;
}
