// A loaded library's ownership, the same on every system; loading, freeing and finding entries
// live in the files named for each system.
#include "system/Module.h"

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
