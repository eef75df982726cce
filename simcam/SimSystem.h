// What the stand-in camera does differently on each operating system: what the host's window
// argument names and how a frame-ready message reaches it, where its settings come from, and
// its worker thread. SimSystem_posix.cpp and SimSystem_win32.cpp implement it; CMake picks one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/MessagePort.h"

namespace simcam {

// The library's name, which starts its messages.
extern const char* const kLibraryName;

// The port the worker posts through, made from InitZolvCam's window argument: the host's
// ZolvMessagePort (copied) on Linux, a port that posts to the window handle on Windows. False,
// with port cleared, when the argument cannot take messages.
bool PortFromWindowArg(void* window, ZolvMessagePort* port);

// The file this library was loaded from, as the system names it (UTF-8 on Windows); empty
// when the system cannot say.
std::string LibraryFilePath();

// The value of an environment variable, null when unset. Valid until the next call on the
// same thread.
const char* EnvironmentValue(const char* name);

// True where a running worker keeps the library loaded (Windows): then no worker runs the
// library's code once it is being unloaded, and the unload must not wait for one.
bool WorkerKeepsLibraryLoaded();

// The camera's worker thread. Start and Join are serialised by the owner.
class CWorkerThread {
public:
    CWorkerThread() = default;
    ~CWorkerThread();  // NOLINT(performance-trivially-destructible): not on Windows
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs fn(arg) on a new thread; false when none could be started.
    bool Start(void (*fn)(void*), void* arg);
    // Waits until the thread has ended; nothing when none was started since the last Join.
    void Join();
    bool IsJoinable() const { return m_bJoinable; }

private:
    friend struct WorkerThreadEntry;  // the per-system thread entry runs m_pfnMain(m_pArg)

    void (*m_pfnMain)(void*) = nullptr;
    void* m_pArg = nullptr;
    uintptr_t m_hThread = 0;  // pthread_t or thread HANDLE
    bool m_bJoinable = false;
};

}  // namespace simcam
