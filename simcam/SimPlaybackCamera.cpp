/*
 * Replays a recorded session, answering about each frame with what was stored for it. Recording
 * opens the session once and tries its first frame; after that NextFrame chooses an entry and the
 * wait after it, and Render loads its record and images into a slot. The answers fetch a slot
 * under m_mx and copy from it or point into it, while the depth table and product type come from
 * the session as a whole. Each slot also notes what the host has asked about its frame, which
 * GetPeakPos needs to tell a repeated request from a first one.
 */
#include "simcam/SimPlaybackCamera.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "camera/PeakRefetch.h"
#include "camera/Records.h"

namespace simcam {

namespace {

// Frames read ahead of the one played: the wait after a frame needs the time of the next, and
// the next is read while this one plays.
constexpr size_t kReadAhead = 2;

// The period a looping recording takes from its last frame back to its first: its frames'
// mean spacing.
double MeanGapMs(const rec::CRecording& r) {
    const auto& frames = r.Index();
    // One frame has no spacing to average, so a thirtieth of a second stands in, which also avoids
    // dividing by zero.
    if (frames.size() < 2) {
        return 1000.0 / 30.0;
    }
    // N frames have N - 1 gaps between them: times of 0, 40 and 100 ms give 100 / 2 = 50 ms.
    return (frames.back().fTimeMs - frames.front().fTimeMs) / double(frames.size() - 1);
}

void SayPlaybackFailed(const std::string& why) {
    std::fprintf(stderr, "%s: ZOLVCAM_PLAYBACK: %s; the camera reads as not connected\n",
                 kLibraryName, why.c_str());
    std::fflush(stderr);
}

}  // namespace

CPlaybackCamera::~CPlaybackCamera() {
    // Must happen before the members go: the worker reads m_pRec and writes into m_pFrames until
    // the stream has ended.
    EndStream();
}

bool CPlaybackCamera::Recording() {
    // Called under the life lock or m_mx only by the host's threads; the worker uses m_pRec,
    // set before it starts.
    static std::mutex s_mx;
    // A second caller waits here until the first has finished opening, so none finds m_bOpened set
    // while m_pRec is still to come.
    std::lock_guard<std::mutex> lock(s_mx);
    if (!m_bOpened) {
        // Set before the attempt, so a recording that fails is reported once and stays absent for
        // this object's life.
        m_bOpened = true;
        const std::string folder = Reader().ReadPlayback();
        std::unique_ptr<rec::CRecording> opened(new (std::nothrow) rec::CRecording);
        std::string err;
        // The first frame whole, images too: a recording that cannot start reads as no camera.
        rec::FrameRecord first;
        rec::FrameImages images;
        if (opened == nullptr) {
            SayPlaybackFailed("out of memory");
        } else if (opened->OpenFirst(folder, kReadAhead, &err) &&
                   opened->ReadFrame(0, &first, &err) && opened->LoadImages(first, &images, &err)) {
            m_pRec = std::move(opened);
        } else {
            SayPlaybackFailed(err);
        }
    }
    return m_pRec != nullptr;
}

bool CPlaybackCamera::CanOpen() {
    return Recording();
}

bool CPlaybackCamera::Prepare(const SimSettings&) {
    if (!m_pFrames) {
        m_pFrames.reset(new (std::nothrow) std::array<PlayFrame, kSlots>);
    }
    // Each new connection plays from the first frame; the recording itself stays open between
    // connections.
    m_nNext = 0;
    return m_pFrames != nullptr;
}

CSimStream::FrameTurn CPlaybackCamera::NextFrame() {
    const size_t index = m_nNext;
    // Render has read ahead: the next frame is in the index unless this is the last one.
    const bool bLast = m_pRec->AllRead() && index + 1 >= m_pRec->FrameCount();
    m_nNext = bLast ? 0 : index + 1;
    return FrameTurn{index, GapAfter(index)};
}

CSimStream::SteadyClock::duration CPlaybackCamera::LeadIn() const {
    return SteadyClock::duration::zero();  // the first recorded frame comes at once
}

CSimStream::SteadyClock::duration CPlaybackCamera::GapAfter(size_t i) const {
    double ms = 0.0;
    const auto& frames = m_pRec->Index();
    // A rate given in the settings overrides the recorded times: 50 frames a second wait 20 ms.
    // Without one, frames at 100 and 133 ms are 33 ms apart, and the last frame, having no
    // successor, takes the mean spacing.
    if (Settings().bFpsGiven) {
        ms = 1000.0 / Settings().nFps;
    } else if (i + 1 < frames.size()) {
        ms = frames[i + 1].fTimeMs - frames[i].fTimeMs;
    } else {
        ms = MeanGapMs(*m_pRec);
    }
    // Recorded times that run backwards would give a negative wait; they count as no wait.
    return std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double, std::milli>(std::max(0.0, ms)));
}

bool CPlaybackCamera::Render(uint64_t frame, int slot) {
    PlayFrame& back = (*m_pFrames)[size_t(slot)];
    const auto index = size_t(frame);
    std::string err;
    // Reading goes index, record, images, each step needing the one before. Frame 5 asks ReadMore
    // for 8, so that GapAfter can find the time of frame 6; once all is read, this step is
    // skipped.
    const bool ok = (m_pRec->AllRead() || m_pRec->ReadMore(index + 1 + kReadAhead, &err)) &&
                    m_pRec->ReadFrame(index, &back.record, &err) &&
                    m_pRec->LoadImages(back.record, &back.images, &err);
    back.nIndex = index;
    // Slots are used again for later frames. Notes left from the old frame could make the first
    // peak request for the new one pass for a repeat.
    back.bNearAsked = false;
    back.nNearAnswer = 0;
    back.bPeakGiven = false;
    back.bPeak2Given = false;
    if (!ok) {
        // A fault further on, or the folder changed under the stream: the camera is gone.
        SayPlaybackFailed(err);
    }
    return ok;
}

int CPlaybackCamera::IsConnected() {
    // Opens the recording if nothing has yet, and does so before m_mx is taken, so file reading
    // does not block the other entries.
    if (!Recording()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    return IsUnplugged() ? 0 : 1;
}

// Settings cannot change what was recorded: they are accepted while a connection is open.
int CPlaybackCamera::AcceptWhileOpen() {
    // The setters drop their arguments unchecked, so even values the simulated camera would refuse
    // get 1 here.
    std::lock_guard<std::mutex> lock(m_mx);
    return IsOpen() ? 1 : 0;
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

// Needs m_mx held. The call fetches and may move on to a newer frame, so the pointer is for use
// under the same lock and not across another fetch.
const rec::FrameRecord* CPlaybackCamera::Fetched() {
    if (!FrameUsable() || !Fetch()) {
        return nullptr;
    }
    return &FetchedFrame().record;
}

const rec::BufferAnswer* CPlaybackCamera::FetchedBuffer(rec::EImageKind kind) {
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr) {
        return nullptr;
    }
    const rec::BufferAnswer& answer = fr->*rec::LayoutOf(kind).pBuffer;
    // A call that was not recorded for this frame gives null, which the host sees as 0; a recorded
    // call that returned 0 still has its buffer written.
    return answer.bCalled ? &answer : nullptr;
}

// Needs m_mx held and a frame fetched. The host's buffer must have room for the header and all the
// decoded pixels, as no size is passed.
int CPlaybackCamera::WriteBuffer(rec::EImageKind kind, const rec::BufferAnswer& answer,
                                 void* buffer) {
    const rec::Image& image = FetchedFrame().images.*rec::LayoutOf(kind).pDecoded;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, answer.header.data(), answer.header.size());
    // Without decoded pixels only the header is written, and the rest of the buffer stays as it
    // was.
    if (!image.data.empty()) {
        uint8_t* pixels = out + rec::kHeaderBytes;
        std::memcpy(pixels, image.data.data(), image.data.size());
        // PNG keeps red first; the buffer holds blue first, as a bitmap does.
        const int bpp = rec::BytesPerPixel(image.format);
        if (image.format == rec::EPixelFormat::Rgb8 || image.format == rec::EPixelFormat::Rgba8) {
            // Steps by whole pixels: for 6 bytes of Rgb8, p is 0 and then 3, swapping bytes 0 with
            // 2 and 3 with 5. In Rgba8 the fourth byte keeps its place.
            for (size_t p = 0; p + 2 < image.data.size(); p += size_t(bpp)) {
                // The swap is made in the host's copy. In the slot's image it would be undone by a
                // second call for the same frame.
                std::swap(pixels[p], pixels[p + 2]);
            }
        }
    }
    return answer.nResult;
}

uint8_t* CPlaybackCamera::AnswerSmall(rec::EImageKind kind, int* width, int* height) {
    const rec::FrameRecord* fr = Fetched();
    const rec::ImageLayout& layout = rec::LayoutOf(kind);
    if (fr == nullptr || !(fr->*layout.pSmall).bCalled) {
        return nullptr;
    }
    // The sizes are handed over before the null check, so a recorded null answer still comes with
    // the sizes recorded beside it.
    const rec::SmallAnswer& answer = fr->*layout.pSmall;
    *width = answer.nWidth;
    *height = answer.nHeight;
    rec::Image& image = FetchedFrame().images.*layout.pDecoded;
    return answer.bNull || image.data.empty() ? nullptr : image.data.data();
}

int CPlaybackCamera::GetImage(void* buffer, int mode, int* out) {
    if (buffer == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::BufferAnswer* answer = FetchedBuffer(rec::EImageKind::Image);
    // A frame holds the answer for one mode only; asking for another gives 0.
    if (answer == nullptr || answer->nMode != mode) {
        return 0;
    }
    if (out != nullptr) {
        *out = answer->nOut;
    }
    return WriteBuffer(rec::EImageKind::Image, *answer, buffer);
}

int CPlaybackCamera::GetGrayImage(void* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::BufferAnswer* answer = FetchedBuffer(rec::EImageKind::Grey);
    return answer != nullptr ? WriteBuffer(rec::EImageKind::Grey, *answer, buffer) : 0;
}

int CPlaybackCamera::GetColorImage(void* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::BufferAnswer* answer = FetchedBuffer(rec::EImageKind::Colour);
    return answer != nullptr ? WriteBuffer(rec::EImageKind::Colour, *answer, buffer) : 0;
}

int CPlaybackCamera::LoadZDTable(int* table, int qvga) {
    if (table == nullptr || !Recording()) {
        return 0;
    }
    // Any nonzero qvga selects table 1. No m_mx is needed, as m_pRec is not replaced once it is
    // set. The host's table must have room for every recorded entry.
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
    if (!FrameUsable()) {
        return nullptr;
    }
    // The result can be ignored: AnswerSmall fetches again and gives null if there is no frame.
    FetchForSmallImage();
    // The decoded samples are 16-bit words in the host's order, in memory of new's alignment.
    return reinterpret_cast<unsigned short*>(AnswerSmall(rec::EImageKind::Depth, width, height));
}

unsigned char* CPlaybackCamera::GetSmallImage(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    *width = 0;
    *height = 0;
    return AnswerSmall(rec::EImageKind::Small8, width, height);
}

int CPlaybackCamera::IsNearObject() {
    std::lock_guard<std::mutex> lock(m_mx);
    const rec::FrameRecord* fr = Fetched();
    if (fr == nullptr) {
        return 0;
    }
    PlayFrame& f = FetchedFrame();
    // The question and its answer are kept with the frame, because GetPeakPos decides by them
    // whether a repeat is due. An answer that was not recorded counts as 0.
    f.bNearAsked = true;
    f.nNearAnswer = fr->bNear ? fr->nNear : 0;
    return f.nNearAnswer;
}

int CPlaybackCamera::GetPeakPos(void* peakInfo) {
    if (peakInfo == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mx);
    if (!FrameUsable()) {
        std::memset(peakInfo, 0, sizeof(PeakInfo));
        return 0;
    }
    // The viewer's second fetch of the frame (after ZOLV_IsNearObject, by the viewer's rule)
    // answers what the library answered then; any other call fetches the newest frame.
    if (HasFetched()) {
        // This check has to come before FetchForPeak, which may move on to another frame and lose
        // these notes.
        PlayFrame& f = FetchedFrame();
        const rec::FrameRecord& fr = f.record;
        // Zeroed first, so a frame with no recorded peaks is judged as one with an empty record.
        PeakInfo first{};
        if (fr.bPeak) {
            std::memcpy(&first, fr.peak.data(), sizeof first);
        }
        if (fr.bPeak2 && f.bPeakGiven && f.bNearAsked && !f.bPeak2Given &&
            RefetchesPeak(f.nNearAnswer, first)) {
            // The second answer is given once per frame; a third request goes on to the fetch
            // below.
            f.bPeak2Given = true;
            std::memcpy(peakInfo, fr.peak2.data(), fr.peak2.size());
            return fr.nPeak2Result;
        }
    }
    if (!FetchForPeak()) {
        std::memset(peakInfo, 0, sizeof(PeakInfo));
        return 0;
    }
    // Looked up again, because the fetch may have changed which slot is the current one.
    PlayFrame& f = FetchedFrame();
    const rec::FrameRecord& fr = f.record;
    // Noted even when no peaks were recorded, since the host has had its first answer either way.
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
    // The copy stops at the host's capacity: 5 recorded rectangles with room for 2 write the first
    // 2. The value returned is the recorded result, not this count.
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
    // What was recorded with the current frame comes first; without a frame, or without such an
    // entry in it, the session's own call answers.
    if (HasFetched() && IsOpen()) {
        const rec::FrameRecord& fr = FetchedFrame().record;
        if (fr.bDeviceInfo) {
            twoInts[0] = fr.deviceInfo[0];
            twoInts[1] = fr.deviceInfo[1];
            return fr.nDeviceInfoResult;
        }
    }
    const auto& calls = m_pRec->Session().calls;
    const auto it = calls.find("ZOLV_GetDeviceInfo");
    // Both ints must be there: a recorded call with any other number of values gives 0 and leaves
    // twoInts untouched.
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
    // The type belongs to the session, not to a frame, so it can be had before a connection is
    // opened; if it was not recorded, the answer is 0.
    const auto& calls = m_pRec->Session().calls;
    const auto it = calls.find("ZOLV_GetPType");
    return it == calls.end() ? 0 : int(it->second.nResult);
}

}  // namespace simcam
