/*
 * Finds the full path of the module this code is linked into, DLL or program, and returns it as
 * UTF-8, or an empty string when the module or its path cannot be had.
 */
#include "platform/ThisLibrary.h"
#include "platform/WinTypes.h"

std::string ThisLibraryFile() {
    HMODULE hModule = nullptr;
    // The function's own address identifies the module; the reference count stays unchanged, so no
    // FreeLibrary is owed.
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
        // A cut-short path returns the full buffer size, so only a smaller n is complete;
        // otherwise 260 grows to 520, 1040 and so on, up to 33280.
        if (n < wide.size()) {
            wide.resize(n);
            break;
        }
        if (wide.size() >= 32768) {
            return {};
        }
        wide.resize(wide.size() * 2);
    }
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), nBytes,
                        nullptr, nullptr);
    return utf8;
}
