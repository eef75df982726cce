#include "recorder/Recorder.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "camera/PeakRefetch.h"
#include "camera/Records.h"
#include "camera/SmallImageReach.h"
#include "recorder/RecorderSystem.h"
#include "recorder/SessionFolder.h"
#include "recording/RecFile.h"
#include "system/CaughtFailure.h"

namespace recorder {

namespace {

constexpr unsigned Bit(EFrameEntry e) {
    return 1u << static_cast<unsigned>(e);
}

void Say(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kRecorderName, line.c_str());
    std::fflush(stderr);
}

}  // namespace

CRecorder::CRecorder(const std::string& folder) : m_t0(std::chrono::steady_clock::now()) {
    m_session.recorderVersion = ZOLV_RECORDER_VERSION;
    if (folder.empty()) {
        Say(std::string("cannot tell which folder it was loaded from, so it cannot load the "
                        "maker's library ") +
            kMakerLibraryName + "; reporting no camera and recording nothing");
        return;
    }
    m_strMakerPath = rec::JoinPath(folder, kMakerLibraryName);
    // Exactly that file, as the viewer would load it (system/Module.h); on Linux with its
    // symbols kept to itself, since they have the same names as ours.
    if (!m_maker.Load(m_strMakerPath)) {
        Say("cannot load the maker's library " + m_strMakerPath + ": " + m_maker.LastError() +
            "; reporting no camera and recording nothing");
        return;
    }
    // A recorder in the maker's place (a copy of this library, or a link to it, under the
    // maker's name) would pass every call back to a recorder, without end.
    if (m_maker.GetProcAddress(kRecorderMarkerName) != nullptr) {
        Say(m_strMakerPath + " is a recorder (a copy of this library or a link to it), not the " +
            "maker's library; reporting no camera and recording nothing");
        m_maker.Free();
        return;
    }
    int nFound = 0;
    ResolveCameraEntries(m_api, [&](const char* name) {
        void* entry = m_maker.GetProcAddress(name);
        nFound += entry != nullptr ? 1 : 0;
        return entry;
    });
    // Without these the camera cannot be opened: said here, or it would read as not connected
    // with no reason given.
    std::string missing;
    for (const auto& [entry, name] :
         {std::pair{m_api.ZOLV_IsCameraConnected != nullptr, "ZOLV_IsCameraConnected"},
          std::pair{m_api.InitZolvCam != nullptr, "InitZolvCam"}}) {
        if (!entry) {
            missing += (missing.empty() ? "" : " and ") + std::string(name);
        }
    }
    if (!missing.empty()) {
        Say("the maker's library " + m_strMakerPath +
            (nFound == 0 ? std::string(" exports none of the camera library's entries")
                         : " lacks " + missing) +
            "; reporting no camera and recording nothing");
        m_api = CameraApi{};
        m_maker.Free();
        return;
    }
    m_session.makerLibrary = m_strMakerPath;
}

CRecorder::~CRecorder() {
    try {
        {
            std::lock_guard<std::mutex> lock(m_mx);
            CloseFrame();
        }
        if (m_pWriter) {
            m_pWriter->Finish(m_nDroppedPending);
        }
    } catch (...) {
        // Unloading goes on whatever the last writes met; what was written stays.
    }
    ReleaseMakerLibrary(m_maker);
}

double CRecorder::NowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_t0)
        .count();
}

void CRecorder::StartRecording() {
    if (m_bTriedStart) {
        return;
    }
    m_bTriedStart = true;
    std::string folder = EnvironmentText("ZOLVREC_DIR");
    if (folder.empty()) {
        const std::string base = DefaultRecordingsFolder();
        if (base.empty()) {
            Say("no folder for recordings (set ZOLVREC_DIR); recording nothing");
            return;
        }
        // A folder of its own: the date and time, with -2, -3... when taken.
        std::string err;
        folder = ClaimSessionFolder(base, LocalStamp(), &err);
        if (folder.empty()) {
            Say("cannot record: " + err + "; the camera keeps working");
            return;
        }
    }
    m_session.started = UtcIsoTime();
    auto writer = std::make_unique<CRecordWriter>();
    std::string err;
    if (!writer->Start(folder, m_session, &err)) {
        Say("cannot record: " + err + "; the camera keeps working");
        return;
    }
    m_pWriter = std::move(writer);
    Say("recording to " + folder);
}

void CRecorder::RecordCall(const char* name, std::initializer_list<int64_t> args, int64_t result,
                           std::initializer_list<int64_t> values) {
    rec::CallAnswer answer;
    answer.args.assign(args.begin(), args.end());
    answer.nResult = result;
    answer.values.assign(values.begin(), values.end());
    m_session.calls[name] = answer;
    if (!m_pWriter) {
        return;
    }
    auto item = std::make_unique<PendingItem>();
    item->bCall = true;
    item->call.name = name;
    item->call.fTimeMs = NowMs();
    item->call.answer = std::move(answer);
    m_pWriter->Submit(std::move(item));
}

void CRecorder::CloseFrame() {
    if (!m_bFrameOpen) {
        return;
    }
    m_bFrameOpen = false;
    if (m_pFrame && m_pWriter) {
        m_pWriter->Submit(std::move(m_pFrame));
    }
    m_pFrame.reset();
}

PendingItem* CRecorder::FrameFor(EFrameEntry entry, const char* name, bool* pbSecond) {
    *pbSecond = false;
    bool bNew = !m_bFrameOpen || (m_nSeen & Bit(entry)) != 0;
    // The viewer's second fetch of the tracking record comes right after ZOLV_IsNearObject, by
    // the viewer's own rule. Any other ZOLV_GetPeakPos begins a frame.
    if (bNew && m_bFrameOpen && entry == EFrameEntry::PeakPos && !m_bSecondPeak &&
        m_eLast == EFrameEntry::NearObject && RefetchesPeak(m_nLastNear, m_firstPeak)) {
        bNew = false;
        *pbSecond = true;
        m_bSecondPeak = true;
    }
    if (bNew) {
        CloseFrame();
        m_bFrameOpen = true;
        m_nSeen = 0;
        m_bSecondPeak = false;
        const int64_t seq = m_nFrameSeq++;
        if (m_pWriter) {
            m_pFrame = m_pWriter->AcquireFrame();
        }
        if (m_pFrame) {
            rec::FrameRecord& fr = m_pFrame->frame;
            std::vector<std::string> calls = std::move(fr.calls);
            calls.clear();  // its room is kept
            fr = rec::FrameRecord{};
            fr.calls = std::move(calls);
            fr.nFrame = seq;
            fr.fTimeMs = NowMs();
            fr.nDroppedBefore = m_nDroppedPending;
            m_nDroppedPending = 0;
        } else if (m_pWriter && !m_pWriter->Stopped()) {
            ++m_nDroppedPending;  // the writer is behind: this frame is left out whole
        }
    }
    m_nSeen |= Bit(entry);
    m_eLast = entry;
    if (m_pFrame) {
        m_pFrame->frame.calls.emplace_back(name);
    }
    return m_pFrame.get();
}

void CRecorder::CopyBuffer(const void* buffer, int result, int mode, int out,
                           rec::BufferAnswer* answer, std::vector<uint8_t>* pixels) {
    answer->bCalled = true;
    answer->nResult = result;
    answer->nMode = mode;
    answer->nOut = out;
    answer->png.clear();
    pixels->clear();
    if (buffer == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::memcpy(answer->header.data(), bytes, rec::kHeaderBytes);
    int w = 0;
    int h = 0;
    rec::EPixelFormat format{};
    if (rec::HeaderPixels(answer->header, &w, &h, &format)) {
        // Within the frame buffer's pixel area, whatever the header claims (HeaderPixels).
        const size_t n = size_t(w) * size_t(h) * size_t(rec::BytesPerPixel(format));
        pixels->assign(bytes + rec::kHeaderBytes, bytes + rec::kHeaderBytes + n);
    }
}

void CRecorder::OnInit(int r, const void*, unsigned int message, int arg3, int arg4, const void*,
                       const void*, const void*, int camMode) {
    CloseFrame();
    if (r != 0) {
        if (!m_pWriter) {
            StartRecording();
        } else if (std::string err; !m_pWriter->Resume(&err)) {
            Say("cannot go on recording: " + err + "; the camera keeps working");
        }
    }
    RecordCall("InitZolvCam", {int64_t{message}, arg3, arg4, camMode}, r);
}

void CRecorder::OnExit(int r) {
    CloseFrame();
    RecordCall("ExitZolvCam", {}, r);
    // The camera is closed: everything waiting is written and the writer ends here, on the
    // host's thread, rather than at unload, where Windows could not wait for it.
    if (m_pWriter) {
        m_pWriter->Finish(m_nDroppedPending);
        m_nDroppedPending = 0;
    }
}

void CRecorder::OnStopCam(int r, int a) {
    CloseFrame();
    RecordCall("ZOLV_StopCam", {a}, r);
}

void CRecorder::OnLoadZDTable(int r, const int* table, int qvga) {
    if (table != nullptr && (qvga == 0 || qvga == 1)) {
        // The table is the binding's 2048 ints, whatever part of it the library filled.
        rec::ZdAnswer& zd = m_session.zdTables[qvga];
        zd.nResult = r;
        zd.entries.assign(table, table + rec::kZdEntries);
        if (m_pWriter) {
            auto item = std::make_unique<PendingItem>();
            item->bCall = true;
            item->bZd = true;
            item->nZdQvga = qvga;
            item->zd = zd;
            item->call.name = "ZOLV_LoadZDTable";
            item->call.fTimeMs = NowMs();
            item->call.answer.args = {qvga};
            item->call.answer.nResult = r;
            m_session.calls["ZOLV_LoadZDTable"] = item->call.answer;
            m_pWriter->Submit(std::move(item));
            return;
        }
    }
    RecordCall("ZOLV_LoadZDTable", {qvga}, r);
}

void CRecorder::OnPeakPos(int r, const void* peakInfo) {
    bool bSecond = false;
    PendingItem* f = FrameFor(EFrameEntry::PeakPos, "ZOLV_GetPeakPos", &bSecond);
    if (!bSecond) {
        m_firstPeak = PeakInfo{};
        if (peakInfo != nullptr) {
            std::memcpy(&m_firstPeak, peakInfo, sizeof m_firstPeak);
        }
    }
    if (f != nullptr) {
        rec::FrameRecord& fr = f->frame;
        bool& called = bSecond ? fr.bPeak2 : fr.bPeak;
        called = true;
        (bSecond ? fr.nPeak2Result : fr.nPeakResult) = r;
        rec::PeakBytes& bytes = bSecond ? fr.peak2 : fr.peak;
        if (peakInfo != nullptr) {
            std::memcpy(bytes.data(), peakInfo, bytes.size());
        } else {
            bytes.fill(0);
        }
    }
}

void CRecorder::OnImage(int r, const void* buffer, int mode, int, int, int, const int* out, int,
                        int) {
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::Image, "ZOLV_GetImage", &bSecond)) {
        CopyBuffer(buffer, r, mode, out != nullptr ? *out : 0, &f->frame.image, &f->image);
    }
}

void CRecorder::OnGrayImage(int r, const void* buffer) {
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::GrayImage, "ZOLV_GetGrayImage", &bSecond)) {
        CopyBuffer(buffer, r, 0, 0, &f->frame.grey, &f->grey);
    }
}

void CRecorder::OnColorImage(int r, const void* buffer) {
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::ColorImage, "ZOLV_GetColorImage", &bSecond)) {
        CopyBuffer(buffer, r, 0, 0, &f->frame.colour, &f->colour);
    }
}

namespace {

// The small image's answer: its size, and its samples when the size lies within the frame
// buffer's area (a larger claim is kept as a size only). Of the samples only those the viewer
// reads are copied (SmallImageReach, for the width of the frame's source image); the rest are
// kept as 0, no measurement: a library may hold no more memory than the viewer reads.
template <typename T>
void CopySmall(const T* image, const int* width, const int* height, int frameWidth,
               rec::SmallAnswer* answer, std::vector<uint8_t>* pixels) {
    answer->bCalled = true;
    answer->nWidth = width != nullptr ? *width : 0;
    answer->nHeight = height != nullptr ? *height : 0;
    answer->bNull = true;
    answer->png.clear();
    pixels->clear();
    if (image != nullptr && answer->nWidth > 0 && answer->nHeight > 0 &&
        answer->nWidth <= rec::kMaxImageWidth && answer->nHeight <= rec::kMaxImageHeight) {
        const size_t all = size_t(answer->nWidth) * size_t(answer->nHeight) * sizeof(T);
        const auto read =
            static_cast<size_t>(SmallImageReach(frameWidth, answer->nWidth, answer->nHeight)) *
            sizeof(T);
        const auto* bytes = reinterpret_cast<const uint8_t*>(image);
        pixels->assign(bytes, bytes + read);
        pixels->resize(all, 0);
        answer->bNull = false;
    }
}

// The width of the source image the frame's ZOLV_GetImage wrote, as the viewer's colouring
// reads it; 0 when the frame fetched none (the viewer colours nothing then).
int FrameWidth(const rec::FrameRecord& fr) {
    if (!fr.image.bCalled) {
        return 0;
    }
    BITMAPINFOHEADER header{};
    static_assert(sizeof header == rec::kHeaderBytes);
    std::memcpy(&header, fr.image.header.data(), sizeof header);
    return header.biWidth;
}

}  // namespace

void CRecorder::OnSmallImageW(const unsigned short* r, const int* width, const int* height) {
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::SmallImageW, "ZOLV_GetSmallImageW", &bSecond)) {
        CopySmall(r, width, height, FrameWidth(f->frame), &f->frame.small, &f->small);
    }
}

void CRecorder::OnSmallImage(const unsigned char* r, const int* width, const int* height) {
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::SmallImage, "ZOLV_GetSmallImage", &bSecond)) {
        CopySmall(r, width, height, FrameWidth(f->frame), &f->frame.small8, &f->small8);
    }
}

void CRecorder::OnNearObject(int r) {
    bool bSecond = false;
    m_nLastNear = r;
    if (PendingItem* f = FrameFor(EFrameEntry::NearObject, "ZOLV_IsNearObject", &bSecond)) {
        f->frame.bNear = true;
        f->frame.nNear = r;
    }
}

void CRecorder::OnObject(int r, const void* rects, int capacity) {
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::Object, "ZOLV_GetObject", &bSecond)) {
        rec::FrameRecord& fr = f->frame;
        fr.bObjects = true;
        fr.nObjectsResult = r;
        fr.nObjectsCapacity = capacity;
        fr.rects.clear();
        // The boxes the library says it wrote, within the room the caller gave.
        int n = r < capacity ? r : capacity;
        n = n < 0 ? 0 : (n > rec::kMaxObjectRects ? rec::kMaxObjectRects : n);
        if (rects != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(rects);
            for (int i = 0; i < n; ++i) {
                std::array<int32_t, 4> box{};
                std::memcpy(box.data(), bytes + size_t(i) * 16, 16);
                fr.rects.push_back(box);
            }
        }
    }
}

void CRecorder::OnDeviceInfo(int r, int which, const int* twoInts) {
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::DeviceInfo, "ZOLV_GetDeviceInfo", &bSecond)) {
        rec::FrameRecord& fr = f->frame;
        fr.bDeviceInfo = true;
        fr.nDeviceInfoWhich = which;
        fr.nDeviceInfoResult = r;
        fr.deviceInfo = {twoInts != nullptr ? twoInts[0] : 0, twoInts != nullptr ? twoInts[1] : 0};
    }
}

template <ECameraEntry E, typename R, typename... A>
void CRecorder::Record(R r, A... args) {
    using enum ECameraEntry;
    if constexpr (E == InitZolvCam) {
        OnInit(r, args...);
    } else if constexpr (E == ExitZolvCam) {
        OnExit(r);
    } else if constexpr (E == ZOLV_StopCam) {
        OnStopCam(r, args...);
    } else if constexpr (E == ZOLV_LoadZDTable) {
        OnLoadZDTable(r, args...);
    } else if constexpr (E == ZOLV_GetPeakPos) {
        OnPeakPos(r, args...);
    } else if constexpr (E == ZOLV_GetImage) {
        OnImage(r, args...);
    } else if constexpr (E == ZOLV_GetGrayImage) {
        OnGrayImage(r, args...);
    } else if constexpr (E == ZOLV_GetColorImage) {
        OnColorImage(r, args...);
    } else if constexpr (E == ZOLV_GetSmallImageW) {
        OnSmallImageW(r, args...);
    } else if constexpr (E == ZOLV_GetSmallImage) {
        OnSmallImage(r, args...);
    } else if constexpr (E == ZOLV_IsNearObject) {
        OnNearObject(r);
    } else if constexpr (E == ZOLV_GetObject) {
        OnObject(r, args...);
    } else if constexpr (E == ZOLV_GetDeviceInfo) {
        OnDeviceInfo(r, args...);
    } else {
        // Any other entry is a session call: its integer arguments and its answer.
        static_assert((std::is_integral_v<A> && ...) && std::is_integral_v<R>,
                      "an entry with pointers records its answer in its own way");
        RecordCall(CameraEntryName(E), {int64_t{args}...}, r);
    }
}

template <auto Member, ECameraEntry E, typename... A>
auto CRecorder::Pass(A... args) noexcept {
    const auto entry = m_api.*Member;
    using R = decltype(entry(args...));
    if (entry == nullptr) {
        return R{};
    }
    // The maker's call stays outside the guard: what it does is passed on as it is.
    const R r = entry(args...);
    if (m_bFailed.load()) {
        return r;
    }
    try {
        std::lock_guard<std::mutex> lock(m_mx);
        Record<E>(r, args...);
    } catch (...) {
        StopAfterFailure(CaughtFailure());
    }
    return r;
}

void CRecorder::StopAfterFailure(const char* why) noexcept {
    if (m_bFailed.exchange(true)) {
        return;
    }
    // One line, written without allocating: memory may be what ran out.
    std::fprintf(stderr, "%s: recording stopped: %s; the camera keeps working\n", kRecorderName,
                 why);
    std::fflush(stderr);
    try {
        std::lock_guard<std::mutex> lock(m_mx);
        m_bFrameOpen = false;
        m_pFrame.reset();
        // What was handed to the writer is written, and the session closed.
        if (m_pWriter) {
            m_pWriter->Finish(m_nDroppedPending);
        }
        m_pWriter.reset();
    } catch (...) {
        // The writer keeps what it wrote; nothing more is handed to it (m_bFailed).
    }
}

// args is the entry's parenthesised argument list.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZOLV_RECORDER_ENTRY(R, name, params, args)              \
    R CRecorder::name params noexcept {                         \
        return Pass<&CameraApi::name, ECameraEntry::name> args; \
    }
// NOLINTEND(bugprone-macro-parentheses)
ZOLV_CAMERA_ENTRIES(ZOLV_RECORDER_ENTRY)
#undef ZOLV_RECORDER_ENTRY

}  // namespace recorder
