#include <windows.h>

#include "system/Module.h"
#include "system/WideText_win32.h"

namespace {

std::string ErrorText(DWORD code) {
    wchar_t* pText = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
    std::string text =
        n != 0 && pText != nullptr ? Utf8FromWide(std::wstring_view(pText, n)) : std::string();
    if (pText != nullptr) {
        LocalFree(pText);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text + " (error " + std::to_string(code) + ")";
}

}  // namespace

bool CModule::Load(const std::string& path) {
    Free();
    const std::wstring wide = WideFromUtf8(path);
    // A full path loads exactly that file; its own imports come from its folder and the
    // system folders. A bare name searches only the application and system folders, never
    // the current folder or PATH.
    const bool bFullPath = wide.find_first_of(L"\\/") != std::wstring::npos;
    const DWORD flags = bFullPath
                            ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                            : LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    HMODULE h = wide.empty() ? nullptr : LoadLibraryExW(wide.c_str(), nullptr, flags);
    if (h == nullptr) {
        m_strError = path + ": " + ErrorText(GetLastError());
        return false;
    }
    m_hModule = h;
    m_strError.clear();
    return true;
}

void CModule::Free() noexcept {
    if (m_hModule != nullptr) {
        FreeLibrary(static_cast<HMODULE>(m_hModule));
        m_hModule = nullptr;
    }
}

void* CModule::GetProcAddress(const char* name) const {
    if (m_hModule == nullptr || name == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_hModule), name));
}
