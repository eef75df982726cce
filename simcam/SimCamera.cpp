#include "simcam/SimCamera.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "simcam/DepthCodes.h"

namespace simcam {

namespace {

// The camera whose worker runs on this thread, if any: calls the host makes from inside
// post() must not wait for that very thread.
thread_local const CSimCamera* t_pWorkerOf = nullptr;

void ClearPeakInfo(void* peakInfo) {
    std::memset(peakInfo, 0, sizeof(PeakInfo));
}

}  // namespace

CSimCamera::CSimCamera() = default;

CSimCamera::CSimCamera(CSettingsReader::Lookup lookup, CSettingsReader::Warn warn)
    : m_reader(std::move(lookup), std::move(warn)) {}

CSimCamera::~CSimCamera() {
    // Unloaded while streaming: the worker is stopped here, unless a running worker keeps the
    // library loaded (Windows). Then it has left our code by now, and waiting for its exit
    // could only deadlock on the loader lock that the exit needs.
    if (WorkerKeepsLibraryLoaded()) {
        return;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    if (!OnWorkerThread()) {
        JoinWorker();
    }
}

bool CSimCamera::OnWorkerThread() const {
    return t_pWorkerOf == this;
}

void CSimCamera::ThreadMain(void* self) {
    static_cast<CSimCamera*>(self)->WorkerLoop();
}

void CSimCamera::JoinWorker() {
    if (!m_worker.IsJoinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mx);
        m_bStop = true;
    }
    m_cv.notify_all();
    m_worker.Join();
}

void CSimCamera::Unplug(SteadyClock::time_point now) {
    m_bUnplugged = true;
    m_bCameraAway = true;
    m_tAwaySince = now;
    m_nReplugAfterS = m_settings.nReplugAfterS;
}

bool CSimCamera::CameraPresent(SteadyClock::time_point now) {
    if (m_bCameraAway && m_nReplugAfterS >= 0 &&
        now - m_tAwaySince >= std::chrono::seconds(m_nReplugAfterS)) {
        m_bCameraAway = false;
    }
    return !m_bCameraAway;
}

void CSimCamera::WorkerLoop() {
    t_pWorkerOf = this;
    using Clock = SteadyClock;
    std::unique_lock<std::mutex> lock(m_mx);
    const auto period = std::chrono::nanoseconds(1000000000LL / m_settings.nFps);
    auto next = Clock::now() + period;
    for (;;) {
        m_cv.wait_until(lock, next, [this] { return m_bStop; });
        if (m_bStop) {
            break;
        }
        if (m_settings.nUnplugAfter >= 0 && m_nProduced >= m_settings.nUnplugAfter) {
            Unplug(Clock::now());  // the camera is gone: no more frames, no more messages
            break;
        }
        const SimParams params = m_params;
        const uint32_t index = m_nNextIndex++;
        FrameSlot* back = m_pBack.get();
        lock.unlock();

        if (m_pSource) {
            if (!m_pSource->Render(index, back->depth.data())) {
                lock.lock();
                Unplug(Clock::now());  // the folder cannot be played any more
                break;
            }
        } else {
            m_pScene->Render(index, params, back->depth.data(), nullptr);
        }
        m_pTracker->Track(back->depth.data(), params, &back->track);
        back->nIndex = index;

        lock.lock();
        std::swap(m_pBack, m_pReady);
        m_bReadyFresh = true;
        ++m_nProduced;
        const bool bPost = !m_bStop;
        const ZolvMessagePort port = m_port;
        const unsigned int message = m_nMessage;
        lock.unlock();
        if (bPost && port.post != nullptr) {
            port.post(port.context, message);
        }
        lock.lock();

        next += period;
        const auto now = Clock::now();
        if (now > next + period) {
            next = now;  // fell behind: carry on from now instead of catching up in a burst
        }
    }
}

int CSimCamera::IsConnected() {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        const bool bPresent = CameraPresent(SteadyClock::now());
        if (m_bInit) {
            // A camera plugged back in is reported as soon as it is there, though the
            // connection that lost it stays lost until the host opens a new one.
            return (m_settings.nConnected != 0 && bPresent) ? 1 : 0;
        }
        if (!bPresent) {
            return 0;
        }
    }
    const std::string playback = m_reader.ReadPlayback();
    if (!playback.empty() && !OpenDepthSource(playback, m_reader.ReadPlaybackUnit())) {
        return 0;
    }
    return m_reader.ReadConnected();
}

int CSimCamera::Init(void* window, unsigned int message, void* buf0, void* buf1, void* buf2,
                     int camMode) {
    if (OnWorkerThread()) {
        return 0;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    JoinWorker();
    {
        std::lock_guard<std::mutex> lock(m_mx);
        m_bInit = false;
        m_port = {};
        if (!CameraPresent(SteadyClock::now())) {
            return 0;  // unplugged: nothing to open until it is back
        }
    }
    ZolvMessagePort port{};
    if (!PortFromWindowArg(window, &port)) {
        return 0;
    }
    const SimSettings settings = m_reader.ReadAll();
    if (settings.nConnected == 0 || settings.nInitResult == 0) {
        return 0;
    }
    std::shared_ptr<CDepthSource> source;
    if (!settings.strPlayback.empty()) {
        source = OpenDepthSource(settings.strPlayback, settings.fPlaybackUnit);
        if (!source) {
            return 0;
        }
    }
    for (std::unique_ptr<FrameSlot>* slot : {&m_pBack, &m_pReady, &m_pFetched}) {
        if (!*slot) {
            slot->reset(new (std::nothrow) FrameSlot);
            if (!*slot) {
                return 0;
            }
        }
    }
    m_pScene.reset(new (std::nothrow) CSimScene(settings.eScene, settings.nSeed));
    m_pSource = std::move(source);
    if (!m_pTracker) {
        m_pTracker.reset(new (std::nothrow) CTracker);
    }
    if (!m_pScene || !m_pTracker) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    m_settings = settings;
    m_params = SimParams{};
    m_bQvga = false;
    m_nSavingMode = 0;
    m_nCamMode = camMode;
    m_port = port;
    m_nMessage = message;
    m_buffers = {buf0, buf1, buf2};
    m_bStop = false;
    m_bUnplugged = false;
    if (settings.nUnplugAfter == 0) {
        Unplug(SteadyClock::now());
    }
    m_nNextIndex = 0;
    m_nProduced = 0;
    m_bReadyFresh = false;
    m_bHasFetched = false;
    m_bPeakLatched = false;
    m_bInit = true;
    return 1;
}

int CSimCamera::Exit() {
    if (OnWorkerThread()) {
        // Called from inside post(): the worker sees the flag as soon as post returns and
        // stops; the next Init, Exit or Start from another thread joins it.
        std::lock_guard<std::mutex> lock(m_mx);
        m_bStop = true;
        return 1;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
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

int CSimCamera::Start() {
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
    JoinWorker();  // a worker that stopped itself or lost the camera
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (!m_bInit || m_bUnplugged || m_settings.nConnected == 0) {
            return 0;
        }
        m_bStop = false;
    }
    if (!m_worker.Start(&CSimCamera::ThreadMain, this)) {
        return 0;
    }
    return 1;
}

int CSimCamera::Stop() {
    if (OnWorkerThread()) {
        std::lock_guard<std::mutex> lock(m_mx);
        m_bStop = true;
        return 1;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    JoinWorker();
    std::lock_guard<std::mutex> lock(m_mx);
    return m_bInit ? 1 : 0;
}

int CSimCamera::SetDepthRange(int nearMm, int farMm) {
    if (nearMm < 0 || nearMm > farMm || farMm > kDepthRangeMaxMm) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!m_bInit) {
        return 0;
    }
    m_params.nRangeNearMm = nearMm;
    m_params.nRangeFarMm = farMm;
    return 1;
}

int CSimCamera::SetResolution(int width, int height) {
    const bool bVga = width == kVgaWidth && height == kVgaHeight;
    const bool bQvga = width == kSmallWidth && height == kSmallHeight;
    if (!bVga && !bQvga) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!m_bInit) {
        return 0;
    }
    m_bQvga = bQvga;
    return 1;
}

int CSimCamera::SetZoom(int zoom) {
    if (zoom < kZoomMin || zoom > kZoomMax) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!m_bInit) {
        return 0;
    }
    m_params.nZoom = zoom;
    return 1;
}

int CSimCamera::SetEnableNear(int enable) {
    std::lock_guard<std::mutex> lock(m_mx);
    if (!m_bInit) {
        return 0;
    }
    m_params.bNearMode = enable != 0;
    return 1;
}

int CSimCamera::SetSavingMode(int mode) {
    std::lock_guard<std::mutex> lock(m_mx);
    if (!m_bInit) {
        return 0;
    }
    m_nSavingMode = mode != 0 ? 1 : 0;
    return 1;
}

void CSimCamera::LatchNewest() {
    if (m_bReadyFresh) {
        std::swap(m_pReady, m_pFetched);
        m_bReadyFresh = false;
        m_bHasFetched = true;
    }
}

bool CSimCamera::FrameUsable() const {
    return m_bInit && !m_bUnplugged;
}

int CSimCamera::GetImage(void* buffer, int mode, int* out) {
    if (buffer == nullptr || mode != kImageModeSource) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!FrameUsable()) {
        return 0;
    }
    if (!m_bHasFetched) {
        LatchNewest();
    }
    if (!m_bHasFetched) {
        return 0;
    }
    WriteSourceImage(m_pFetched->depth.data(), m_bQvga, static_cast<uint8_t*>(buffer));
    if (out != nullptr) {
        *out = static_cast<int>(m_pFetched->nIndex);
    }
    return 1;
}

// The simulated sensor has neither an infrared nor a colour stream.
int CSimCamera::GetGrayImage(void*) {
    return 0;
}
int CSimCamera::GetColorImage(void*) {
    return 0;
}

int CSimCamera::LoadZDTable(int* table, int qvga) {
    if (table == nullptr) {
        return 0;
    }
    return FillDepthTable(table, qvga != 0);
}

unsigned short* CSimCamera::GetSmallImageW(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    *width = 0;
    *height = 0;
    if (!FrameUsable()) {
        return nullptr;
    }
    if (!m_bPeakLatched) {
        LatchNewest();
    }
    m_bPeakLatched = false;
    if (!m_bHasFetched) {
        return nullptr;
    }
    *width = kSmallWidth;
    *height = kSmallHeight;
    return m_pFetched->depth.data();
}

unsigned char* CSimCamera::GetSmallImage(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    *width = 0;
    *height = 0;
    if (!FrameUsable()) {
        return nullptr;
    }
    if (!m_bHasFetched) {
        LatchNewest();
    }
    if (!m_bHasFetched) {
        return nullptr;
    }
    FrameSlot& f = *m_pFetched;
    for (int p = 0; p < kSmallPixels; ++p) {
        f.codes[p] = QvgaCodeOf(f.depth[p]);
    }
    *width = kSmallWidth;
    *height = kSmallHeight;
    return f.codes.data();
}

int CSimCamera::IsNearObject() {
    std::lock_guard<std::mutex> lock(m_mx);
    if (!FrameUsable() || !m_bHasFetched) {
        return 0;
    }
    const TrackResult& t = m_pFetched->track;
    for (int i = 0; i < std::clamp(t.nCount, 0, kMaxObjects); ++i) {
        if (t.obj[i].peak.z < static_cast<float>(kNearObjectMm)) {
            return 1;
        }
    }
    return 0;
}

int CSimCamera::GetPeakPos(void* peakInfo) {
    if (peakInfo == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!FrameUsable()) {
        ClearPeakInfo(peakInfo);
        return 0;
    }
    LatchNewest();
    m_bPeakLatched = true;
    if (!m_bHasFetched) {
        ClearPeakInfo(peakInfo);
        return 0;
    }
    FillPeakInfo(m_pFetched->track, static_cast<PeakInfo*>(peakInfo));
    return m_pFetched->track.nCount;
}

int CSimCamera::GetObject(void* rects, int capacity) {
    if (rects == nullptr || capacity <= 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!FrameUsable() || !m_bHasFetched) {
        return 0;
    }
    const TrackResult& t = m_pFetched->track;
    const int n = std::min(std::clamp(t.nCount, 0, kMaxObjects), capacity);
    auto* out = static_cast<unsigned char*>(rects);
    for (int i = 0; i < n; ++i) {
        std::memcpy(out + i * sizeof(RECT), &t.obj[i].rcObject, sizeof(RECT));
    }
    return n;
}

int CSimCamera::GetDeviceInfo(int, int* twoInts) {
    if (twoInts == nullptr) {
        return 0;
    }
    twoInts[0] = kFirmwareVersion;
    twoInts[1] = GetPType(0);
    return 1;
}

int CSimCamera::GetPType(int) {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (m_bInit) {
            return m_settings.nPType;
        }
    }
    return m_reader.ReadPType();
}

}  // namespace simcam
