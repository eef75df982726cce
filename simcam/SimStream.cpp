/*
 * Runs the worker thread that has frames made at a steady pace and tells the host about each
 * through its message port. Init stores settings and port, Start launches the worker, and Stop or
 * Exit joins it. Each turn renders into the back slot, swaps it with the ready slot and posts; the
 * fetch methods later swap ready with fetched. Slot indices and flags are shared under m_mx, which
 * is released around rendering and posting.
 */
#include "simcam/SimStream.h"

#include <utility>

namespace simcam {

namespace {

// The stream whose worker runs on this thread, if any: calls the host makes from inside post()
// must not wait for that very thread.
thread_local const CSimStream* t_pWorkerOf = nullptr;

}  // namespace

CSimStream::CSimStream(CSettingsReader::Lookup lookup, CSettingsReader::Warn warn)
    : m_reader(std::move(lookup), std::move(warn)) {}

void CSimStream::EndStream() {
    if (WorkerKeepsLibraryLoaded()) {
        return;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    if (!OnWorkerThread()) {
        JoinWorker();
    }
}

bool CSimStream::OnWorkerThread() const {
    return t_pWorkerOf == this;
}

void CSimStream::ThreadMain(void* self) {
    static_cast<CSimStream*>(self)->WorkerLoop();
}

void CSimStream::JoinWorker() {
    if (!m_worker.IsJoinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mx);
        // Set under m_mx so the worker cannot miss the notification between testing the flag and
        // going to sleep.
        m_bStop = true;
    }
    m_cv.notify_all();
    m_worker.Join();
}

void CSimStream::Unplug(SteadyClock::time_point now) {
    m_bUnplugged = true;
    m_bCameraAway = true;
    m_tAwaySince = now;
    m_nReplugAfterS = m_settings.nReplugAfterS;
}

bool CSimStream::CameraPresent(SteadyClock::time_point now) {
    // With a delay of 5 the camera counts as present again from 5 s after leaving. m_bUnplugged
    // stays set, so the old connection remains dead until Init.
    if (m_bCameraAway && m_nReplugAfterS >= 0 &&
        now - m_tAwaySince >= std::chrono::seconds(m_nReplugAfterS)) {
        m_bCameraAway = false;
    }
    return !m_bCameraAway;
}

void CSimStream::WorkerLoop() {
    t_pWorkerOf = this;
    std::unique_lock<std::mutex> lock(m_mx);
    auto next = SteadyClock::now() + LeadIn();
    for (;;) {
        m_cv.wait_until(lock, next, [this] { return m_bStop; });
        if (m_bStop) {
            break;
        }
        // With a limit of 3, three frames are posted and the fourth turn unplugs. The count
        // survives Stop and Start; Init resets it.
        if (m_settings.nUnplugAfter >= 0 && m_nProduced >= m_settings.nUnplugAfter) {
            Unplug(SteadyClock::now());  // the camera is gone: no more frames, no more messages
            break;
        }
        const FrameTurn turn = NextFrame();
        if (!StreamFrame(turn.nFrame, lock)) {
            break;
        }
        const SteadyClock::duration gap = turn.gap;
        next += gap;
        const auto now = SteadyClock::now();
        // With a 30 ms gap and a frame due at 100, next becomes 130. At 150 it stays 130 and the
        // following frame starts at once; at 170, past 160, it moves to 170.
        if (now > next + gap) {
            next = now;  // fell behind: carry on from now instead of catching up in a burst
        }
    }
}

bool CSimStream::StreamFrame(uint64_t frame, std::unique_lock<std::mutex>& lock) {
    // Only the worker changes m_nBack, and the host swaps just the other two slots, so this one
    // stays private while unlocked.
    const int back = m_nBack;
    lock.unlock();
    const bool bMade = Render(frame, back);
    lock.lock();
    if (!bMade) {
        Unplug(SteadyClock::now());  // what made the frames can give no more
        return false;
    }
    // From back 0 and ready 1 this gives back 1 and ready 0. A ready frame the host never latched
    // is overwritten next turn.
    std::swap(m_nBack, m_nReady);
    m_bReadyFresh = true;
    ++m_nProduced;
    Post(lock);
    return true;
}

void CSimStream::Post(std::unique_lock<std::mutex>& lock) {
    // A stop requested during rendering suppresses the message, though the frame was already
    // handed over.
    const bool bPost = !m_bStop;
    const ZolvMessagePort port = m_port;
    const unsigned int message = m_nMessage;
    lock.unlock();
    if (bPost && port.post != nullptr) {
        port.post(port.context, message);
    }
    lock.lock();
}

int CSimStream::Init(void* window, unsigned int message, void* buf0, void* buf1, void* buf2,
                     int camMode) {
    if (OnWorkerThread()) {
        return 0;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    // The old connection ends here, even if this call fails further down.
    JoinWorker();
    {
        std::lock_guard<std::mutex> lock(m_mx);
        m_bInit = false;
        m_port = {};
    }
    if (!CanOpen()) {
        return 0;  // unplugged, or nothing to play: nothing to open until that changes
    }
    ZolvMessagePort port{};
    if (!PortFromWindowArg(window, &port)) {
        return 0;
    }
    const SimSettings settings = m_reader.ReadAll();
    if (!Prepare(settings)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    m_settings = settings;
    m_nCamMode = camMode;
    m_port = port;
    m_nMessage = message;
    m_buffers = {buf0, buf1, buf2};
    m_bStop = false;
    m_bUnplugged = false;
    // A limit of 0 still lets Init succeed, but Start then returns 0.
    if (settings.nUnplugAfter == 0) {
        Unplug(SteadyClock::now());
    }
    m_nProduced = 0;
    m_bReadyFresh = false;
    m_bHasFetched = false;
    m_bPeakLatched = false;
    m_bInit = true;
    return 1;
}

int CSimStream::StopFromWorker() {
    std::lock_guard<std::mutex> lock(m_mx);
    m_bStop = true;
    return 1;
}

int CSimStream::Exit() {
    if (OnWorkerThread()) {
        return StopFromWorker();
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    // Joining first ensures no message is posted once the port is cleared.
    JoinWorker();
    std::lock_guard<std::mutex> lock(m_mx);
    const bool bWas = m_bInit;
    m_bInit = false;
    m_port = {};
    m_buffers = {};
    m_bReadyFresh = false;
    m_bHasFetched = false;
    m_bPeakLatched = false;
    return bWas ? 1 : 0;
}

int CSimStream::Start() {
    if (OnWorkerThread()) {
        return 0;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    if (m_worker.IsJoinable()) {
        std::lock_guard<std::mutex> lock(m_mx);
        if (!m_bStop && !m_bUnplugged) {
            return 1;  // already streaming
        }
    }
    // m_mx is free again here, because the worker needs it to finish.
    JoinWorker();  // a worker that stopped itself or lost the camera
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (!m_bInit || m_bUnplugged) {
            return 0;
        }
        m_bStop = false;
    }
    return m_worker.Start(&CSimStream::ThreadMain, this) ? 1 : 0;
}

int CSimStream::Stop() {
    if (OnWorkerThread()) {
        return StopFromWorker();
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    JoinWorker();
    std::lock_guard<std::mutex> lock(m_mx);
    return m_bInit ? 1 : 0;
}

void CSimStream::LatchNewest() {
    if (m_bReadyFresh) {
        // The old fetched slot goes back into circulation. Clearing the fresh flag keeps a second
        // latch from swapping that older frame back in.
        std::swap(m_nReady, m_nFetched);
        m_bReadyFresh = false;
        m_bHasFetched = true;
    }
}

bool CSimStream::Fetch() {
    if (!m_bHasFetched) {
        LatchNewest();
    }
    return m_bHasFetched;
}

bool CSimStream::FetchForPeak() {
    LatchNewest();
    m_bPeakLatched = true;
    return m_bHasFetched;
}

bool CSimStream::FetchForSmallImage() {
    // After a peak query the small image describes the same frame; another small image without a
    // new peak query moves on to the newest.
    if (!m_bPeakLatched) {
        LatchNewest();
    }
    m_bPeakLatched = false;
    return m_bHasFetched;
}

}  // namespace simcam
