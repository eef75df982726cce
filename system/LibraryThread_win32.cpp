#include <windows.h>

#include "system/LibraryThread.h"

struct LibraryThreadEntry {
    // The thread holds a reference to the module that holds this code, taken before it was
    // created, and drops it only as it ends, never returning into the library: a host that
    // unloads the library cannot pull the code from under a running thread.
    static DWORD WINAPI Run(void* self) {
        auto* thread = static_cast<CLibraryThread*>(self);
        HMODULE hModule = nullptr;
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&LibraryThreadEntry::Run), &hModule);
        CLibraryThread::RunMain(*thread);
        FreeLibraryAndExitThread(hModule, 0);
    }
};

CLibraryThread::~CLibraryThread() {
    // Never waits: at process exit the thread is gone already, its handle all that is left.
    if (m_bJoinable) {
        CloseHandle(reinterpret_cast<HANDLE>(m_hThread));
    }
}

bool CLibraryThread::Start(void (*fn)(void*), void* arg) {
    if (m_bJoinable) {
        return false;
    }
    m_pfnMain = fn;
    m_pArg = arg;
    HMODULE hModule = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&LibraryThreadEntry::Run), &hModule)) {
        return false;
    }
    HANDLE hThread = CreateThread(nullptr, 0, &LibraryThreadEntry::Run, this, 0, nullptr);
    if (hThread == nullptr) {
        FreeLibrary(hModule);
        return false;
    }
    m_hThread = reinterpret_cast<uintptr_t>(hThread);
    m_bJoinable = true;
    return true;
}

void CLibraryThread::Join() {
    if (!m_bJoinable) {
        return;
    }
    const HANDLE hThread = reinterpret_cast<HANDLE>(m_hThread);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    m_bJoinable = false;
}
