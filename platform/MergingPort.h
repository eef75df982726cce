// The port the camera library posts its frame-ready message to. Posts come from the library's
// own threads; they are merged so that at most one delivery waits for the window thread, and a
// fast camera can never make the viewer fall behind. Toolkit-free: the owner supplies how a
// delivery is scheduled on its window thread.
#pragma once

#include <atomic>
#include <functional>

#include "platform/MessagePort.h"

class CMergingPort {
public:
    // schedule asks the window thread to call TakePending() and handle the message soon. It
    // is called from the posting thread, at most once per waiting delivery, and must not block.
    CMergingPort(unsigned int message, std::function<void()> schedule);
    ~CMergingPort();
    CMergingPort(const CMergingPort&) = delete;
    CMergingPort& operator=(const CMergingPort&) = delete;

    // What the library receives in place of a window; valid as long as this object.
    ZolvMessagePort* Port() { return &m_port; }
    // The one message number this port delivers.
    unsigned int Message() const { return m_nMessage; }

    // Any thread, never blocks. Other message numbers than the one the port was made for are
    // dropped: the library must not be able to inject arbitrary window messages.
    void Post(unsigned int message);

    // Window thread, at delivery: clears the waiting flag; true when a post was waiting.
    bool TakePending();

    // Stops scheduling: once this returns no schedule call runs or will start. Waits only for
    // posts already inside schedule, which does not block.
    void Close();

private:
    static void PostThunk(void* context, unsigned int message);

    const unsigned int m_nMessage;
    const std::function<void()> m_fnSchedule;
    std::atomic<bool> m_bPending{false};
    std::atomic<bool> m_bClosed{false};
    std::atomic<int> m_nInPost{0};
    ZolvMessagePort m_port;
};
