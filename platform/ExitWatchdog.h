// Bounds on the end of the process, for a window thread that may be stuck inside code that is
// not ours (the camera library): once the program is asked to end, or its window is gone, a
// watcher thread ends the process after a bound unless it has ended by then, with one line on
// standard error that names the call the window thread did not come back from.
// Toolkit-free; the watcher thread starts with the program (or with the first bound) and lives
// as long as the process.
#pragma once

// Long enough for any teardown that works at all; short enough that a user or a session manager
// asking the program to end sees it go.
inline constexpr int kEndBoundMs = 5000;

// The status of a process ended because its teardown did not finish after its window had gone.
inline constexpr int kStuckTeardownStatus = 1;

// What a watched call is: whose entry, and which ("camera library", "ExitZolvCam"). Static
// storage; the watcher reads it from its own thread.
struct WatchedCallName {
    const char* owner;
    const char* entry;
};

// Marks the calling thread as inside name's call while it lives. Made around every call into
// foreign code the window thread makes; cheap (two atomic stores).
class CWatchedCall {
public:
    explicit CWatchedCall(const WatchedCallName& name) noexcept;
    ~CWatchedCall();
    CWatchedCall(const CWatchedCall&) = delete;
    CWatchedCall& operator=(const CWatchedCall&) = delete;

private:
    const WatchedCallName* m_pOuter;
};

// The innermost watched call in progress, null when none is.
const WatchedCallName* WatchedCallInProgress();

// The process ends with status within ms from now unless it has ended by itself; never
// withdrawn. why says what asked for the end ("SIGTERM"), static storage. Not for signal
// handlers (it takes a lock); a thread of their own calls it for them.
void EndProcessWithin(int ms, int status, const char* why);

// Makes CBoundedTeardown bound and starts the watcher's thread: the program's own run calls it
// at start (the platform's Run); dialogs that tests run in a process of their own are never
// ended by it. A thread the system cannot make is tried again when a bound is armed; failing
// then too, one line says so and the process ends as it would have without the bound.
void EnableTeardownBounds();

// How the watcher's thread is made: run(arg) on a detached thread; null when it runs, else why
// not (static text). Tests stand in a failing one, as a system out of memory or threads fails.
using WatcherThreadStart = const char* (*)(void (*run)(void*), void* arg);
void SetWatcherThreadStartForTest(WatcherThreadStart start);

// While one lives, the process ends with kStuckTeardownStatus when it is still alive ms after
// the first one was made: the teardown of a window that is already gone may not hang the
// process. why says what took the window away (static storage). Window thread; they nest.
class CBoundedTeardown {
public:
    explicit CBoundedTeardown(int ms = kEndBoundMs, const char* why = "the window closed");
    ~CBoundedTeardown();
    CBoundedTeardown(const CBoundedTeardown&) = delete;
    CBoundedTeardown& operator=(const CBoundedTeardown&) = delete;

private:
    const bool m_bActive;
};
