// The thread of a library of ours that a host loads (the stand-in camera's worker, the
// recorder's writer). On Windows it holds a reference to the module that holds this code from
// before it starts until its very end (FreeLibraryAndExitThread): a host that unloads the
// library while it runs leaves the library mapped until the thread has ended, so no code is
// pulled from under the thread, and an unload never has to wait for one under the loader lock,
// which a thread needs to end. LibraryThread_posix.cpp and LibraryThread_win32.cpp implement
// it; CMake picks one.
#pragma once

#include <cstdint>

class CLibraryThread {
public:
    CLibraryThread() = default;
    ~CLibraryThread();  // NOLINT(performance-trivially-destructible): not on Windows
    CLibraryThread(const CLibraryThread&) = delete;
    CLibraryThread& operator=(const CLibraryThread&) = delete;

    // Runs fn(arg) on a new thread; false when none could be started. Start and Join are
    // serialised by the owner.
    bool Start(void (*fn)(void*), void* arg);
    // Waits until the thread has ended; nothing when none was started since the last Join.
    void Join();
    bool IsJoinable() const { return m_bJoinable; }

private:
    friend struct LibraryThreadEntry;  // the per-system thread entry calls RunMain
    // Runs m_pfnMain(m_pArg); nothing thrown leaves it (one line on standard error instead).
    static void RunMain(const CLibraryThread& thread) noexcept;

    void (*m_pfnMain)(void*) = nullptr;
    void* m_pArg = nullptr;
    uintptr_t m_hThread = 0;  // pthread_t or thread HANDLE
    bool m_bJoinable = false;
};
