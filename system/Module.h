// A shared library loaded at run time; unloaded when the object goes away.
#pragma once

#include <string>

class CModule {
public:
    CModule() = default;
    ~CModule();
    CModule(CModule&& other) noexcept;
    CModule& operator=(CModule&& other) noexcept;
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // Loads exactly the file at path (a path with a slash never goes through the search)
    // or, for a bare file name, through the system's library search. Unloads what was held.
    bool Load(const std::string& path);
    void Free() noexcept;
    // Lets go of the module without unloading it: it stays mapped until the process ends, for
    // code of its own that may still run (a thread it did not stop).
    void Release() noexcept { m_hModule = nullptr; }
    bool IsLoaded() const { return m_hModule != nullptr; }

    // Null when the module is not loaded or does not export the name.
    void* GetProcAddress(const char* name) const;

    // dlerror() text of the last failed Load, empty after a success.
    const std::string& LastError() const { return m_strError; }

private:
    void* m_hModule = nullptr;
    std::string m_strError;
};
