// What a window thread's event queue does for the frame-ready port, without a window: the
// port's scheduler appends a delivery, the test's window thread takes them in order. It counts
// what was scheduled and the most ever waiting at once, so posts that pile up show.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class CDeliveryQueue {
public:
    // For CMergingPort's constructor; runs on the posting thread.
    std::function<void()> Scheduler() {
        return [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nScheduled;
            ++m_nQueued;
            m_nMaxQueued = std::max(m_nMaxQueued, m_nQueued);
            m_cv.notify_one();
        };
    }

    // Waits for one queued delivery, however long that takes.
    void Take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_nQueued > 0; });
        --m_nQueued;
    }

    // Waits for one queued delivery; false when stop() holds and nothing is queued. Nothing
    // wakes the queue when stop() turns true, so it is asked again every millisecond.
    template <typename Stop>
    bool Take(Stop stop) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_nQueued == 0) {
            if (stop()) {
                return false;
            }
            m_cv.wait_for(lock, std::chrono::milliseconds(1));
        }
        --m_nQueued;
        return true;
    }

    int Scheduled() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nScheduled;
    }
    int MaxQueued() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nMaxQueued;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nScheduled = 0;
    int m_nQueued = 0;
    int m_nMaxQueued = 0;
};
