#include "platform/ExitWatchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Dialog.h"
#include "platform/EndProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<const WatchedCallName*> g_pCall{nullptr};
std::atomic<bool> g_bTeardownBounds{false};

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
        if (!m_bStarted) {
            m_bStarted = true;
            std::thread([this] { Run(); }).detach();
        }
        m_wake.notify_all();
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
