#include <windows.h>

#include "system/Module.h"
#include "system/SystemText_win32.h"
#include "system/WideText_win32.h"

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
        m_strError = path + ": " + SystemErrorText(GetLastError());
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
