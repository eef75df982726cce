#include "platform/ExitWatchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/Dialog.h"
#include "platform/EndProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<const WatchedCallName*> g_pCall{nullptr};
std::atomic<bool> g_bTeardownBounds{false};

// Runs run(arg) on a detached thread of its own: null when it runs, else why it does not.
// std::thread reports its failure as an exception: caught here, at its boundary.
const char* StartDetachedThread(void (*run)(void*), void* arg) noexcept {
    try {
        std::thread(run, arg).detach();
        return nullptr;
    } catch (const std::system_error& e) {
        // The system's words for its errno, without allocating (memory may be what ran out).
        return std::strerror(e.code().value());
    } catch (...) {
        return "out of memory";
    }
}

WatcherThreadStart g_pfnStartThread = &StartDetachedThread;

struct Bound {
    bool bArmed = false;
    Clock::time_point at;
    int nStatus = 0;
    int nMs = 0;
    const char* why = "";
};

// One thread waits for the earliest bound. The watcher is made once and never destroyed: its
// thread may still wait while the process runs its exit handlers.
class CWatcher {
public:
    void Arm(Bound& slot, int ms, int status, const char* why) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_strApp.empty()) {
            m_strApp = AppName();
        }
        const Clock::time_point at = Clock::now() + std::chrono::milliseconds(ms);
        if (!slot.bArmed || at < slot.at) {
            slot = Bound{true, at, status, ms, why};
        }
        StartLocked();
        m_wake.notify_all();
    }

    // Makes the watcher's thread unless it runs. When the system cannot make one (memory or
    // threads ran out) the next Start tries again; a bound armed meanwhile is not enforced and
    // the process ends as it would without one, after one line saying so.
    bool Start() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_strApp.empty()) {
            m_strApp = AppName();
        }
        return StartLocked();
    }

    void Disarm(Bound& slot) {
        std::lock_guard<std::mutex> lock(m_mutex);
        slot.bArmed = false;
        m_wake.notify_all();
    }

    Bound m_end;       // asked to end: never withdrawn
    Bound m_teardown;  // the window is gone: withdrawn when its teardown is done
    int m_nTeardowns = 0;
    std::mutex m_mutex;

private:
    bool StartLocked() {
        if (m_bStarted) {
            return true;
        }
        const char* why = g_pfnStartThread(&CWatcher::RunThread, this);
        if (why == nullptr) {
            m_bStarted = true;
            return true;
        }
        if (!m_bSaid && (m_end.bArmed || m_teardown.bArmed)) {
            m_bSaid = true;
            std::fprintf(stderr,
                         "%s: cannot start the thread that bounds the end (%s); ending "
                         "without a bound\n",
                         m_strApp.c_str(), why);
            std::fflush(stderr);
        }
        return false;
    }

    static void RunThread(void* self) { static_cast<CWatcher*>(self)->Run(); }

    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const Bound* pNext = nullptr;
            for (const Bound* p : {&m_end, &m_teardown}) {
                if (p->bArmed && (pNext == nullptr || p->at < pNext->at)) {
                    pNext = p;
                }
            }
            if (pNext == nullptr) {
                m_wake.wait(lock);
                continue;
            }
            const Clock::time_point at = pNext->at;
            m_wake.wait_until(lock, at);
            if (pNext->bArmed && pNext->at == at && Clock::now() >= at) {
                // Asked to end: that reason and status, whichever bound ran out first.
                Fire(m_end.bArmed ? m_end : *pNext);
            }
        }
    }

    [[noreturn]] void Fire(const Bound& bound) {
        const int nSeconds = (bound.nMs + 999) / 1000;
        if (const WatchedCallName* pCall = g_pCall.load()) {
            std::fprintf(stderr, "%s: %s, but %s of the %s did not return within %d s; ending\n",
                         m_strApp.c_str(), bound.why, pCall->entry, pCall->owner, nSeconds);
        } else {
            std::fprintf(stderr, "%s: %s, but the program did not end within %d s; ending\n",
                         m_strApp.c_str(), bound.why, nSeconds);
        }
        std::fflush(stderr);
        EndProcessNow(bound.nStatus);
    }

    std::condition_variable m_wake;
    bool m_bStarted = false;
    bool m_bSaid = false;  // the line about a thread that could not be made
    std::string m_strApp;
};

CWatcher& Watcher() {
    static CWatcher* s_pWatcher = new CWatcher;
    return *s_pWatcher;
}

}  // namespace

CWatchedCall::CWatchedCall(const WatchedCallName& name) noexcept
    : m_pOuter(g_pCall.exchange(&name)) {}

CWatchedCall::~CWatchedCall() {
    g_pCall.store(m_pOuter);
}

const WatchedCallName* WatchedCallInProgress() {
    return g_pCall.load();
}

void EndProcessWithin(int ms, int status, const char* why) {
    CWatcher& w = Watcher();
    w.Arm(w.m_end, ms, status, why);
}

void EnableTeardownBounds() {
    g_bTeardownBounds.store(true);
    // The thread is made now, while the program starts: at its end memory may have run out.
    Watcher().Start();
}

void SetWatcherThreadStartForTest(WatcherThreadStart start) {
    g_pfnStartThread = start != nullptr ? start : &StartDetachedThread;
}

CBoundedTeardown::CBoundedTeardown(int ms, const char* why) : m_bActive(g_bTeardownBounds.load()) {
    if (!m_bActive) {
        return;
    }
    CWatcher& w = Watcher();
    bool bFirst = false;
    {
        std::lock_guard<std::mutex> lock(w.m_mutex);
        bFirst = w.m_nTeardowns++ == 0;
    }
    if (bFirst) {
        w.Arm(w.m_teardown, ms, kStuckTeardownStatus, why);
    }
}

CBoundedTeardown::~CBoundedTeardown() {
    if (!m_bActive) {
        return;
    }
    CWatcher& w = Watcher();
    bool bLast = false;
    {
        std::lock_guard<std::mutex> lock(w.m_mutex);
        bLast = --w.m_nTeardowns == 0;
    }
    if (bLast) {
        w.Disarm(w.m_teardown);
    }
}
