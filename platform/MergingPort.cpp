#include "platform/MergingPort.h"

#include <thread>
#include <utility>

CMergingPort::CMergingPort(unsigned int message, std::function<void()> schedule)
    : m_nMessage(message), m_fnSchedule(std::move(schedule)), m_port{this, &PostThunk} {}

CMergingPort::~CMergingPort() {
    Close();
}

void CMergingPort::PostThunk(void* context, unsigned int message) {
    if (context != nullptr) {
        static_cast<CMergingPort*>(context)->Post(message);
    }
}

void CMergingPort::Post(unsigned int message) {
    // Counting first and checking the closed flag second pairs with Close(), which sets the
    // flag first and then waits for the count: either this post sees the flag or Close sees
    // the post.
    m_nInPost.fetch_add(1);
    if (!m_bClosed.load() && message == m_nMessage && !m_bPending.exchange(true) && m_fnSchedule) {
        m_fnSchedule();
    }
    m_nInPost.fetch_sub(1);
}

bool CMergingPort::TakePending() {
    return m_bPending.exchange(false);
}

void CMergingPort::Close() {
    m_bClosed.store(true);
    while (m_nInPost.load() != 0) {
        std::this_thread::yield();
    }
}
