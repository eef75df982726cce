/*
 * Loads, unloads and searches a shared library through dlopen, dlclose and dlsym.
 */
#include "system/Module.h"

#include <dlfcn.h>

bool CModule::Load(const std::string& path) {
    Free();
    // Clears any older error, so that the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    m_hModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_hModule == nullptr) {
        const char* err = dlerror();
        m_strError = err != nullptr ? err : "cannot load " + path;
        return false;
    }
    m_strError.clear();
    return true;
}

void CModule::Free() noexcept {
    if (m_hModule != nullptr) {
        dlclose(m_hModule);
        m_hModule = nullptr;
    }
}

void* CModule::GetProcAddress(const char* name) const {
    if (m_hModule == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(m_hModule, name);
}
