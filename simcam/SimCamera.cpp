/*
 * Makes frames from the simulated scene or from a folder of depth images, runs the tracker over
 * each, and answers the host from the frame last fetched. Prepare sets up slots, scene and source
 * for a connection; then NextFrame numbers a frame and copies the host's settings for it, and
 * Render fills a slot. The image and peak entries fetch a frame under m_mx, while IsNearObject and
 * GetObject read the one already fetched. Range, zoom and near mode therefore act from the next
 * frame begun, but the resolution acts as soon as an image is written out.
 */
#include "simcam/SimCamera.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "simcam/DepthCodes.h"

namespace simcam {

namespace {

// GetPeakPos clears the host's record whenever it has no frame to report, so peaks of an earlier
// call cannot be taken for new ones.
void ClearPeakInfo(void* peakInfo) {
    std::memset(peakInfo, 0, sizeof(PeakInfo));
}

}  // namespace

CSimCamera::CSimCamera(CSettingsReader::Lookup lookup, CSettingsReader::Warn warn)
    : CSimStream(std::move(lookup), std::move(warn)) {}

CSimCamera::~CSimCamera() {
    // The stream has to end here, while this class's members and overrides still exist: the base
    // destructor runs after they are gone, and the worker calls Render and uses the slots.
    EndStream();
}

bool CSimCamera::CanOpen() {
    std::lock_guard<std::mutex> lock(m_mx);
    return CameraPresent(SteadyClock::now());
}

bool CSimCamera::Prepare(const SimSettings& settings) {
    if (settings.nConnected == 0 || settings.nInitResult == 0) {
        return false;
    }
    // The folder is opened before any member changes, so a failure leaves the earlier scene and
    // source in place.
    std::shared_ptr<CDepthSource> source;
    if (!settings.strPlayback.empty()) {
        source = OpenDepthSource(settings.strPlayback, settings.fPlaybackUnit);
        if (!source) {
            return false;
        }
    }
    // The slots are allocated once and kept for later connections. An allocation that fails gives
    // null, which the last line turns into a refusal.
    if (!m_pFrames) {
        m_pFrames.reset(new (std::nothrow) std::array<FrameSlot, kSlots>);
    }
    // The scene is built anew for each connection, because its kind and seed come from that
    // connection's settings.
    m_pScene.reset(new (std::nothrow) CSimScene(settings.eScene, settings.nSeed));
    m_pSource = std::move(source);
    if (!m_pTracker) {
        m_pTracker.reset(new (std::nothrow) CTracker);
    }
    // Nothing the host set on an earlier connection carries over, and frame numbers start again at
    // 0.
    m_params = SimParams{};
    m_bQvga = false;
    m_nSavingMode = 0;
    m_nNextIndex = 0;
    return m_pFrames && m_pScene && m_pTracker;
}

CSimStream::SteadyClock::duration CSimCamera::Period() const {
    // Needs nFps above zero. The division is in whole nanoseconds: 30 frames a second give
    // 33333333 ns.
    return std::chrono::nanoseconds(1000000000LL / Settings().nFps);
}

CSimStream::FrameTurn CSimCamera::NextFrame() {
    // The copy lets scene and tracker work from one set of settings for the whole frame, though
    // the host may change m_params meanwhile.
    m_renderParams = m_params;
    return FrameTurn{m_nNextIndex++, Period()};
}

CSimStream::SteadyClock::duration CSimCamera::LeadIn() const {
    return Period();
}

bool CSimCamera::Render(uint64_t frame, int slot) {
    FrameSlot& back = (*m_pFrames)[size_t(slot)];
    const auto index = static_cast<uint32_t>(frame);
    // A played folder ignores the render settings; they reach its frames only through the tracker
    // below.
    if (m_pSource) {
        if (!m_pSource->Render(index, back.depth.data())) {
            return false;  // the folder cannot be played any more
        }
    } else {
        m_pScene->Render(index, m_renderParams, back.depth.data(), nullptr);
    }
    // The tracker needs the finished depth, so it comes last. Its result stays in the slot beside
    // the depth it was made from, and the answers for a frame agree with one another.
    m_pTracker->Track(back.depth.data(), m_renderParams, &back.track);
    back.nIndex = index;
    return true;
}

int CSimCamera::IsConnected() {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        const bool bPresent = CameraPresent(SteadyClock::now());
        if (IsOpen()) {
            // A camera plugged back in is reported as soon as it is there, though the
            // connection that lost it stays lost until the host opens a new one.
            return (Settings().nConnected != 0 && bPresent) ? 1 : 0;
        }
        if (!bPresent) {
            return 0;
        }
    }
    // With no connection open, the settings are read afresh on each call. This happens outside
    // m_mx, since opening a folder may decode an image and would hold up every other entry.
    const std::string playback = Reader().ReadPlayback();
    if (!playback.empty() && !OpenDepthSource(playback, Reader().ReadPlaybackUnit())) {
        return 0;
    }
    return Reader().ReadConnected();
}

int CSimCamera::SetDepthRange(int nearMm, int farMm) {
    // Near equal to far is accepted, and so is a near limit of 0.
    if (nearMm < 0 || nearMm > farMm || farMm > kDepthRangeMaxMm) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!IsOpen()) {
        return 0;
    }
    m_params.nRangeNearMm = nearMm;
    m_params.nRangeFarMm = farMm;
    return 1;
}

int CSimCamera::SetResolution(int width, int height) {
    // Width and height must match as a pair: the VGA width with the QVGA height is refused.
    const bool bVga = width == kVgaWidth && height == kVgaHeight;
    const bool bQvga = width == kSmallWidth && height == kSmallHeight;
    if (!bVga && !bQvga) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!IsOpen()) {
        return 0;
    }
    // Frames are made at the small size either way; the flag only tells GetImage how to write
    // them.
    m_bQvga = bQvga;
    return 1;
}

int CSimCamera::SetZoom(int zoom) {
    if (zoom < kZoomMin || zoom > kZoomMax) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!IsOpen()) {
        return 0;
    }
    m_params.nZoom = zoom;
    return 1;
}

int CSimCamera::SetEnableNear(int enable) {
    std::lock_guard<std::mutex> lock(m_mx);
    if (!IsOpen()) {
        return 0;
    }
    m_params.bNearMode = enable != 0;
    return 1;
}

int CSimCamera::SetSavingMode(int mode) {
    std::lock_guard<std::mutex> lock(m_mx);
    if (!IsOpen()) {
        return 0;
    }
    m_nSavingMode = mode != 0 ? 1 : 0;
    return 1;
}

int CSimCamera::GetImage(void* buffer, int mode, int* out) {
    if (buffer == nullptr || mode != kImageModeSource) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!FrameUsable() || !Fetch()) {
        return 0;
    }
    // The buffer's size is not passed in, so the host must provide room for the resolution it has
    // set.
    WriteSourceImage(Fetched().depth.data(), m_bQvga, static_cast<uint8_t*>(buffer));
    if (out != nullptr) {
        *out = static_cast<int>(Fetched().nIndex);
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
    // Needs neither the lock nor an open connection, as no member is read.
    return FillDepthTable(table, qvga != 0);
}

unsigned short* CSimCamera::GetSmallImageW(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    // The sizes are zeroed ahead of the checks, so that a null answer for want of a frame comes
    // with 0 by 0.
    std::lock_guard<std::mutex> lock(m_mx);
    *width = 0;
    *height = 0;
    if (!FrameUsable() || !FetchForSmallImage()) {
        return nullptr;
    }
    *width = kSmallWidth;
    *height = kSmallHeight;
    // This is the slot's own memory, not a copy, and the host must not free it.
    return Fetched().depth.data();
}

unsigned char* CSimCamera::GetSmallImage(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    *width = 0;
    *height = 0;
    if (!FrameUsable() || !Fetch()) {
        return nullptr;
    }
    FrameSlot& f = Fetched();
    // The codes are worked out on request, not in Render; asking again for the same frame gives
    // the same bytes.
    for (int p = 0; p < kSmallPixels; ++p) {
        f.codes[p] = QvgaCodeOf(f.depth[p]);
    }
    *width = kSmallWidth;
    *height = kSmallHeight;
    return f.codes.data();
}

int CSimCamera::IsNearObject() {
    std::lock_guard<std::mutex> lock(m_mx);
    // No fetch here: the answer is about the frame the host already holds, and is 0 before the
    // first fetch.
    if (!FrameUsable() || !HasFetched()) {
        return 0;
    }
    const TrackResult& t = Fetched().track;
    for (int i = 0; i < std::clamp(t.nCount, 0, kMaxObjects); ++i) {
        // The comparison is strict, so a peak at exactly kNearObjectMm is not near.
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
    if (!FetchForPeak()) {
        ClearPeakInfo(peakInfo);
        return 0;
    }
    FillPeakInfo(Fetched().track, static_cast<PeakInfo*>(peakInfo));
    return Fetched().track.nCount;
}

int CSimCamera::GetObject(void* rects, int capacity) {
    if (rects == nullptr || capacity <= 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!FrameUsable() || !HasFetched()) {
        return 0;
    }
    const TrackResult& t = Fetched().track;
    // Both limits hold: with two objects tracked and room for one, one rectangle is written and 1
    // returned.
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
    // GetPType takes m_mx itself, and std::mutex cannot be locked twice by one thread, so the lock
    // must not be held here.
    twoInts[1] = GetPType(0);
    return 1;
}

int CSimCamera::GetPType(int) {
    {
        // An open connection keeps the type it was opened with; otherwise the setting is read
        // anew, after the lock is released.
        std::lock_guard<std::mutex> lock(m_mx);
        if (IsOpen()) {
            return Settings().nPType;
        }
    }
    return Reader().ReadPType();
}

}  // namespace simcam
