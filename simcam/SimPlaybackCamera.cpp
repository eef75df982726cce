#include "simcam/SimPlaybackCamera.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "camera/Records.h"

namespace simcam {

namespace {

thread_local const CPlaybackCamera* t_pWorkerOf = nullptr;

// The period a looping recording takes from its last frame back to its first: its frames'
// mean spacing.
double MeanGapMs(const rec::CRecording& r) {
    const auto& frames = r.Frames();
    if (frames.size() < 2) {
        return 1000.0 / 30.0;
    }
    return (frames.back().fTimeMs - frames.front().fTimeMs) / double(frames.size() - 1);
}

void SayPlaybackFailed(const std::string& why) {
    std::fprintf(stderr, "%s: ZOLVCAM_PLAYBACK: %s; the camera reads as not connected\n",
                 kLibraryName, why.c_str());
    std::fflush(stderr);
}

}  // namespace

CPlaybackCamera::CPlaybackCamera() = default;

CPlaybackCamera::~CPlaybackCamera() {
    if (WorkerKeepsLibraryLoaded()) {
        return;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    if (!OnWorkerThread()) {
        JoinWorker();
    }
}

bool CPlaybackCamera::Recording() {
    // Called under m_mxLife or m_mx only by the host's threads; the worker uses m_pRec, set
    // before it starts.
    static std::mutex s_mx;
    std::lock_guard<std::mutex> lock(s_mx);
    if (!m_bOpened) {
        m_bOpened = true;
        const std::string folder = m_reader.ReadPlayback();
        auto opened = std::make_shared<rec::CRecording>();
        std::string err;
        if (opened->Open(folder, true, &err)) {
            m_pRec = std::move(opened);
        } else {
            SayPlaybackFailed(err);
        }
    }
    return m_pRec != nullptr;
}

bool CPlaybackCamera::OnWorkerThread() const {
    return t_pWorkerOf == this;
}

void CPlaybackCamera::ThreadMain(void* self) {
    static_cast<CPlaybackCamera*>(self)->WorkerLoop();
}

void CPlaybackCamera::JoinWorker() {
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

double CPlaybackCamera::GapAfter(size_t i) const {
    if (m_settings.bFpsGiven) {
        return 1000.0 / m_settings.nFps;
    }
    const auto& frames = m_pRec->Frames();
    if (i + 1 < frames.size()) {
        return frames[i + 1].fTimeMs - frames[i].fTimeMs;
    }
    return MeanGapMs(*m_pRec);
}

void CPlaybackCamera::WorkerLoop() {
    t_pWorkerOf = this;
    using Clock = SteadyClock;
    std::unique_lock<std::mutex> lock(m_mx);
    auto next = Clock::now();
    for (;;) {
        m_cv.wait_until(lock, next, [this] { return m_bStop; });
        if (m_bStop) {
            break;
        }
        if (m_settings.nUnplugAfter >= 0 && m_nProduced >= m_settings.nUnplugAfter) {
            m_bUnplugged = true;
            break;
        }
        const size_t index = m_nNext;
        m_nNext = (m_nNext + 1) % m_pRec->Frames().size();
        PlayFrame* back = m_pBack.get();
        lock.unlock();

        std::string err;
        const bool ok = m_pRec->LoadImages(index, &back->images, &err);
        back->nIndex = index;
        back->bNearAsked = false;
        back->bPeakGiven = false;
        back->bPeak2Given = false;

        lock.lock();
        if (!ok) {
            // The folder changed under the stream: the camera is gone.
            SayPlaybackFailed(err);
            m_bUnplugged = true;
            break;
        }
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

        const auto gap = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(std::max(0.0, GapAfter(index))));
        next += gap;
        const auto now = Clock::now();
        if (now > next + gap) {
            next = now;  // fell behind: carry on from now instead of catching up in a burst
        }
    }
}

int CPlaybackCamera::IsConnected() {
    if (!Recording()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    return m_bUnplugged ? 0 : 1;
}

int CPlaybackCamera::Init(void* window, unsigned int message, void*, void*, void*, int) {
    if (OnWorkerThread()) {
        return 0;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    JoinWorker();
    {
        std::lock_guard<std::mutex> lock(m_mx);
        m_bInit = false;
        m_port = {};
    }
    if (!Recording()) {
        return 0;
    }
    ZolvMessagePort port{};
    if (!PortFromWindowArg(window, &port)) {
        return 0;
    }
    const SimSettings settings = m_reader.ReadAll();
    for (std::unique_ptr<PlayFrame>* slot : {&m_pBack, &m_pReady, &m_pFetched}) {
        if (!*slot) {
            slot->reset(new (std::nothrow) PlayFrame);
            if (!*slot) {
                return 0;
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mx);
    m_settings = settings;
    m_port = port;
    m_nMessage = message;
    m_bStop = false;
    m_bUnplugged = settings.nUnplugAfter == 0;
    m_nNext = 0;
    m_nProduced = 0;
    m_bReadyFresh = false;
    m_bHasFetched = false;
    m_bPeakLatched = false;
    m_bInit = true;
    return 1;
}

int CPlaybackCamera::Exit() {
    if (OnWorkerThread()) {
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
    m_bReadyFresh = false;
    m_bHasFetched = false;
    m_bPeakLatched = false;
    return bWas ? 1 : 0;
}

int CPlaybackCamera::Start() {
    if (OnWorkerThread()) {
        return 0;
    }
    std::lock_guard<std::mutex> life(m_mxLife);
    if (m_worker.IsJoinable()) {
        std::lock_guard<std::mutex> lock(m_mx);
        if (!m_bStop && !m_bUnplugged) {
            return 1;
        }
    }
    JoinWorker();
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (!m_bInit || m_bUnplugged) {
            return 0;
        }
        m_bStop = false;
    }
    return m_worker.Start(&CPlaybackCamera::ThreadMain, this) ? 1 : 0;
}

int CPlaybackCamera::Stop() {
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

// Settings cannot change what was recorded: they are accepted while a connection is open.
int CPlaybackCamera::AcceptWhileOpen() {
    std::lock_guard<std::mutex> lock(m_mx);
    return m_bInit ? 1 : 0;
}
int CPlaybackCamera::SetDepthRange(int, int) {
    return AcceptWhileOpen();
}
int CPlaybackCamera::SetResolution(int, int) {
    return AcceptWhileOpen();
}
int CPlaybackCamera::SetZoom(int) {
    return AcceptWhileOpen();
}
int CPlaybackCamera::SetEnableNear(int) {
    return AcceptWhileOpen();
}
int CPlaybackCamera::SetSavingMode(int) {
    return AcceptWhileOpen();
}

void CPlaybackCamera::LatchNewest() {
    if (m_bReadyFresh) {
        std::swap(m_pReady, m_pFetched);
        m_bReadyFresh = false;
        m_bHasFetched = true;
    }
}

const rec::FrameRecord* CPlaybackCamera::Fetched() {
    if (!m_bInit || m_bUnplugged) {
        return nullptr;
    }
    if (!m_bHasFetched) {
        LatchNewest();
    }
    return m_bHasFetched ? &m_pRec->Frames()[m_pFetched->nIndex] : nullptr;
}

int CPlaybackCamera::WriteBuffer(const rec::BufferAnswer& answer, const rec::Image& image,
                                 void* buffer) {
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, answer.header.data(), answer.header.size());
    if (!image.data.empty()) {
        uint8_t* pixels = out + rec::kHeaderBytes;
        std::memcpy(pixels, image.data.data(), image.data.size());
        // PNG keeps red first; the buffer holds blue first, as a bitmap does.
        const int bpp = rec::BytesPerPixel(image.format);
        if (image.format == rec::EPixelFormat::Rgb8 || image.format == rec::EPixelFormat::Rgba8) {
            for (size_t p = 0; p + 2 < image.data.size(); p += size_t(bpp)) {
                std::swap(pixels[p], pixels[p + 2]);
            }
        }
    }
    return answer.nResult;
}

int CPlaybackCamera::GetImage(void* buffer, int mode, int* out) {
    if (buffer == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr || !fr->image.bCalled || fr->image.nMode != mode) {
        return 0;
    }
    if (out != nullptr) {
        *out = fr->image.nOut;
    }
    return WriteBuffer(fr->image, m_pFetched->images.image, buffer);
}

int CPlaybackCamera::GetGrayImage(void* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr || !fr->grey.bCalled) {
        return 0;
    }
    return WriteBuffer(fr->grey, m_pFetched->images.grey, buffer);
}

int CPlaybackCamera::GetColorImage(void* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr || !fr->colour.bCalled) {
        return 0;
    }
    return WriteBuffer(fr->colour, m_pFetched->images.colour, buffer);
}

int CPlaybackCamera::LoadZDTable(int* table, int qvga) {
    if (table == nullptr || !Recording()) {
        return 0;
    }
    const auto& tables = m_pRec->Session().zdTables;
    const auto it = tables.find(qvga != 0 ? 1 : 0);
    if (it == tables.end()) {
        return 0;
    }
    std::copy(it->second.entries.begin(), it->second.entries.end(), table);
    return it->second.nResult;
}

unsigned short* CPlaybackCamera::GetSmallImageW(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    *width = 0;
    *height = 0;
    if (!m_bInit || m_bUnplugged) {
        return nullptr;
    }
    if (!m_bPeakLatched) {
        LatchNewest();
    }
    m_bPeakLatched = false;
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr || !fr->small.bCalled) {
        return nullptr;
    }
    *width = fr->small.nWidth;
    *height = fr->small.nHeight;
    rec::Image& image = m_pFetched->images.small;
    return fr->small.bNull || image.data.empty()
               ? nullptr
               : reinterpret_cast<unsigned short*>(image.data.data());
}

unsigned char* CPlaybackCamera::GetSmallImage(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    *width = 0;
    *height = 0;
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr || !fr->small8.bCalled) {
        return nullptr;
    }
    *width = fr->small8.nWidth;
    *height = fr->small8.nHeight;
    rec::Image& image = m_pFetched->images.small8;
    return fr->small8.bNull || image.data.empty() ? nullptr : image.data.data();
}

int CPlaybackCamera::IsNearObject() {
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr) {
        return 0;
    }
    m_pFetched->bNearAsked = true;
    return fr->bNear ? fr->nNear : 0;
}

int CPlaybackCamera::GetPeakPos(void* peakInfo) {
    if (peakInfo == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!m_bInit || m_bUnplugged) {
        std::memset(peakInfo, 0, sizeof(PeakInfo));
        return 0;
    }
    // The recorded frame's second fetch (after ZOLV_IsNearObject) answers what the library
    // answered then; any other call fetches the newest frame.
    if (m_bHasFetched) {
        PlayFrame& f = *m_pFetched;
        const rec::FrameRecord& fr = m_pRec->Frames()[f.nIndex];
        if (fr.bPeak2 && f.bPeakGiven && f.bNearAsked && !f.bPeak2Given) {
            f.bPeak2Given = true;
            std::memcpy(peakInfo, fr.peak2.data(), fr.peak2.size());
            return fr.nPeak2Result;
        }
    }
    LatchNewest();
    m_bPeakLatched = true;
    if (!m_bHasFetched) {
        std::memset(peakInfo, 0, sizeof(PeakInfo));
        return 0;
    }
    PlayFrame& f = *m_pFetched;
    const rec::FrameRecord& fr = m_pRec->Frames()[f.nIndex];
    f.bPeakGiven = true;
    if (!fr.bPeak) {
        std::memset(peakInfo, 0, sizeof(PeakInfo));
        return 0;
    }
    std::memcpy(peakInfo, fr.peak.data(), fr.peak.size());
    return fr.nPeakResult;
}

int CPlaybackCamera::GetObject(void* rects, int capacity) {
    if (rects == nullptr || capacity <= 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr || !fr->bObjects) {
        return 0;
    }
    const size_t n = std::min(fr->rects.size(), size_t(capacity));
    auto* out = static_cast<uint8_t*>(rects);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(out + i * 16, fr->rects[i].data(), 16);
    }
    return fr->nObjectsResult;
}

int CPlaybackCamera::GetDeviceInfo(int, int* twoInts) {
    if (twoInts == nullptr || !Recording()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (m_bHasFetched && m_bInit) {
        const rec::FrameRecord& fr = m_pRec->Frames()[m_pFetched->nIndex];
        if (fr.bDeviceInfo) {
            twoInts[0] = fr.deviceInfo[0];
            twoInts[1] = fr.deviceInfo[1];
            return fr.nDeviceInfoResult;
        }
    }
    const auto& calls = m_pRec->Session().calls;
    const auto it = calls.find("ZOLV_GetDeviceInfo");
    if (it == calls.end() || it->second.values.size() != 2) {
        return 0;
    }
    twoInts[0] = int(it->second.values[0]);
    twoInts[1] = int(it->second.values[1]);
    return int(it->second.nResult);
}

int CPlaybackCamera::GetPType(int) {
    if (!Recording()) {
        return 0;
    }
    const auto& calls = m_pRec->Session().calls;
    const auto it = calls.find("ZOLV_GetPType");
    return it == calls.end() ? 0 : int(it->second.nResult);
}

}  // namespace simcam
