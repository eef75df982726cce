#include <iterator>

#include "platform/WinTypes.h"
#include "simcam/SimSystem.h"
#include "system/ThisLibrary.h"
#include "system/WideText_win32.h"

namespace simcam {

const char* const kLibraryName = "zolvEYE_CAM";

namespace {

void PostToWindow(void* context, unsigned int message) {
    // Fails quietly once the window is gone; the host's thread takes the message from its queue.
    PostMessageW(static_cast<HWND>(context), message, 0, 0);
}

}  // namespace

bool PortFromWindowArg(void* window, ZolvMessagePort* port) {
    if (window == nullptr || !IsWindow(static_cast<HWND>(window))) {
        *port = {};
        return false;
    }
    *port = ZolvMessagePort{window, &PostToWindow};
    return true;
}

std::string LibraryFilePath() {
    return ThisLibraryFile();
}

const char* EnvironmentValue(const char* name) {
    // The process environment itself, not a C runtime's copy of it: the host may use another
    // runtime than this library, and its changes reach the process environment either way.
    // Read wide and handed on as UTF-8, so a playback folder may have any name.
    // Plain buffers per thread: a thread_local with a destructor would pin the library.
    constexpr DWORD kChars = 1024;
    thread_local wchar_t t_wide[kChars];
    thread_local char t_value[4 * kChars];
    wchar_t wname[64];
    size_t n = 0;
    for (; name[n] != '\0' && n + 1 < std::size(wname); ++n) {
        wname[n] = static_cast<wchar_t>(static_cast<unsigned char>(name[n]));
    }
    wname[n] = L'\0';
    SetLastError(ERROR_SUCCESS);
    const DWORD nWide = GetEnvironmentVariableW(wname, t_wide, kChars);
    if (nWide == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return nullptr;
    }
    if (nWide >= kChars) {
        return "(longer than 1023 characters)";  // no setting is that long: reported as bad
    }
    Utf8FromWide(std::wstring_view(t_wide, nWide), t_value, sizeof t_value);
    return t_value;
}

bool WorkerKeepsLibraryLoaded() {
    return true;
}

}  // namespace simcam
