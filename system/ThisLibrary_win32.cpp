#include <windows.h>

#include "system/ThisLibrary.h"
#include "system/WideText_win32.h"

std::string ThisLibraryFile() {
    HMODULE hModule = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ThisLibraryFile), &hModule)) {
        return {};
    }
    // A path may be longer than MAX_PATH; a name that fills the buffer may be cut short.
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(hModule, wide.data(), static_cast<DWORD>(wide.size()));
        if (n == 0) {
            return {};
        }
        if (n < wide.size()) {
            wide.resize(n);
            break;
        }
        if (wide.size() >= 32768) {
            return {};
        }
        wide.resize(wide.size() * 2);
    }
    return Utf8FromWide(wide);
}
