// What tests do differently on each operating system: environment variables, scratch folders,
// the current folder, and a window argument for InitZolvCam that counts the frame-ready posts
// reaching it. TestSystem_posix.cpp and TestSystem_win32.cpp implement it; CMake picks one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Environment variables of this process, as the camera library reads them.
void SetEnv(const char* name, const char* value);
void UnsetEnv(const char* name);

// A new empty folder under GoogleTest's temporary folder; empty when none could be made.
std::string MakeTempDir();
// Removes an empty folder; false when it is not there or not empty.
bool RemoveDir(const std::string& dir);
// The current folder, empty when it cannot be read; ChangeDir is false when it cannot change.
std::string CurrentDir();
bool ChangeDir(const std::string& dir);

// Bytes between two inaccessible pages, flush against one of them: touching a byte outside
// them kills the process, which finds reads past an input that no sanitizer sees (vector
// loads). Data() is null when the pages could not be had.
class CPageGuardedBytes {
public:
    enum class Flush { kEnd, kStart };
    CPageGuardedBytes(size_t size, Flush flush);
    ~CPageGuardedBytes();
    CPageGuardedBytes(const CPageGuardedBytes&) = delete;
    CPageGuardedBytes& operator=(const CPageGuardedBytes&) = delete;

    uint8_t* Data() { return m_pData; }

private:
    void* m_pBase = nullptr;
    size_t m_nMapped = 0;
    uint8_t* m_pData = nullptr;
};

// What InitZolvCam is handed as its window: a ZolvMessagePort on Linux, whose posts arrive on
// the library's thread; a message-only window of the creating thread on Windows, whose posts
// wait in that thread's queue until Posts, LastMessage or WaitFor takes them (call those from
// the creating thread only).
class CFramePostCounter {
public:
    CFramePostCounter();
    ~CFramePostCounter();
    CFramePostCounter(const CFramePostCounter&) = delete;
    CFramePostCounter& operator=(const CFramePostCounter&) = delete;

    void* Target();
    int Posts();
    unsigned int LastMessage();
    // True once at least n posts have arrived; the deadline only guards against a hang.
    bool WaitFor(int n, std::chrono::milliseconds deadline = std::chrono::milliseconds(20000));

private:
    struct State;
    std::unique_ptr<State> m_pState;
};
