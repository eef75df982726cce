#include "system/Module.h"

#include <dlfcn.h>

#include <utility>

CModule::~CModule() {
    Free();
}

CModule::CModule(CModule&& other) noexcept
    : m_hModule(std::exchange(other.m_hModule, nullptr)), m_strError(std::move(other.m_strError)) {}

CModule& CModule::operator=(CModule&& other) noexcept {
    if (this != &other) {
        Free();
        m_hModule = std::exchange(other.m_hModule, nullptr);
        m_strError = std::move(other.m_strError);
    }
    return *this;
}

bool CModule::Load(const std::string& path) {
    Free();
    dlerror();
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
