// What the recorder does differently on each operating system: finding and loading the
// maker's library beside itself, the default recordings folder, the wall clock's date and the
// writer's thread.
// RecorderSystem_posix.cpp and RecorderSystem_win32.cpp implement it; CMake picks one.
#pragma once

#include <cstdint>
#include <string>

namespace recorder {

// The name that starts the recorder's lines on standard error.
extern const char* const kRecorderName;
// File name of the maker's library, renamed to sit beside the recorder.
extern const char* const kMakerLibraryName;

// Absolute path of the folder holding this library; empty when the system cannot say.
std::string OwnFolder();

// Loads the library at the absolute path; null with the system's reason in why.
void* LoadLibraryAt(const std::string& path, std::string* why);
void* LibraryEntry(void* library, const char* name);
void UnloadLibrary(void* library);

// The value of an environment variable (UTF-8), empty when unset.
std::string EnvironmentText(const char* name);

// Where sessions go when ZOLVREC_DIR is not set: the user's data folder
// ($XDG_DATA_HOME/zolveye/recordings, %LOCALAPPDATA%\zolveye\recordings); empty when unknown.
std::string DefaultRecordingsFolder();

// Puts the calling thread below the others of the process: the writer yields the processor to
// the host's window thread.
void LowerThisThreadPriority();

// Local date and time for a folder name (2026-12-16_16-29-04) and UTC in ISO 8601.
std::string LocalStamp();
std::string UtcIsoTime();

// The writer's thread. On Windows it holds a reference to this library from before it starts
// until its very end (FreeLibraryAndExitThread): a host that unloads the library without
// ExitZolvCam leaves it mapped while the writer runs, so no code is pulled from under the
// writer and the unload never waits for a thread under the loader lock.
class CWriterThread {
public:
    CWriterThread() = default;
    ~CWriterThread();
    CWriterThread(const CWriterThread&) = delete;
    CWriterThread& operator=(const CWriterThread&) = delete;

    // Runs fn(arg) on a new thread; false with the reason when none could be started.
    bool Start(void (*fn)(void*), void* arg, std::string* err);
    // Waits until the thread has ended; nothing when none runs.
    void Join();
    bool IsJoinable() const { return m_bJoinable; }

private:
    friend struct WriterThreadEntry;  // the per-system thread entry runs m_pfnMain(m_pArg)

    void (*m_pfnMain)(void*) = nullptr;
    void* m_pArg = nullptr;
    uintptr_t m_hThread = 0;  // pthread_t or thread HANDLE
    bool m_bJoinable = false;
};

}  // namespace recorder
