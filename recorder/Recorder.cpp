#include "recorder/Recorder.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "camera/PeakRefetch.h"
#include "camera/Records.h"
#include "recorder/RecorderSystem.h"
#include "recording/RecFile.h"

namespace recorder {

namespace {

constexpr unsigned Bit(EFrameEntry e) {
    return 1u << static_cast<unsigned>(e);
}

template <typename T>
void Resolve(void* lib, const char* name, T* entry) {
    *entry = reinterpret_cast<T>(LibraryEntry(lib, name));
}

void Say(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kRecorderName, line.c_str());
    std::fflush(stderr);
}

// A folder of its own for the session: the date and time, with -2, -3... when taken.
std::string NewSessionFolder(const std::string& base) {
    const std::string stamp = LocalStamp();
    std::string folder = rec::JoinPath(base, stamp);
    for (int n = 2; rec::FileExists(folder) && n < 1000; ++n) {
        folder = rec::JoinPath(base, stamp + "-" + std::to_string(n));
    }
    return folder;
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
    std::string why;
    m_pMaker = LoadLibraryAt(m_strMakerPath, &why);
    if (m_pMaker == nullptr) {
        Say("cannot load the maker's library " + m_strMakerPath + ": " + why +
            "; reporting no camera and recording nothing");
        return;
    }
    m_session.makerLibrary = m_strMakerPath;
    Resolve(m_pMaker, "ZOLV_IsCameraConnected", &m_api.ZOLV_IsCameraConnected);
    Resolve(m_pMaker, "InitZolvCam", &m_api.InitZolvCam);
    Resolve(m_pMaker, "ExitZolvCam", &m_api.ExitZolvCam);
    Resolve(m_pMaker, "ZOLV_StartCam", &m_api.ZOLV_StartCam);
    Resolve(m_pMaker, "ZOLV_StopCam", &m_api.ZOLV_StopCam);
    Resolve(m_pMaker, "ZOLV_SetDepthRange", &m_api.ZOLV_SetDepthRange);
    Resolve(m_pMaker, "ZOLV_SetResolution", &m_api.ZOLV_SetResolution);
    Resolve(m_pMaker, "ZOLV_GetImage", &m_api.ZOLV_GetImage);
    Resolve(m_pMaker, "ZOLV_GetGrayImage", &m_api.ZOLV_GetGrayImage);
    Resolve(m_pMaker, "ZOLV_GetColorImage", &m_api.ZOLV_GetColorImage);
    Resolve(m_pMaker, "ZOLV_SetZoom", &m_api.ZOLV_SetZoom);
    Resolve(m_pMaker, "ZOLV_LoadZDTable", &m_api.ZOLV_LoadZDTable);
    Resolve(m_pMaker, "ZOLV_GetSmallImage", &m_api.ZOLV_GetSmallImage);
    Resolve(m_pMaker, "ZOLV_GetSmallImageW", &m_api.ZOLV_GetSmallImageW);
    Resolve(m_pMaker, "ZOLV_IsNearObject", &m_api.ZOLV_IsNearObject);
    Resolve(m_pMaker, "ZOLV_GetPeakPos", &m_api.ZOLV_GetPeakPos);
    Resolve(m_pMaker, "ZOLV_GetObject", &m_api.ZOLV_GetObject);
    Resolve(m_pMaker, "ZOLV_SetEnableNear", &m_api.ZOLV_SetEnableNear);
    Resolve(m_pMaker, "ZOLV_GetDeviceInfo", &m_api.ZOLV_GetDeviceInfo);
    Resolve(m_pMaker, "ZOLV_GetPType", &m_api.ZOLV_GetPType);
    Resolve(m_pMaker, "ZOLV_SetSavingMode", &m_api.ZOLV_SetSavingMode);
}

CRecorder::~CRecorder() {
    {
        std::lock_guard<std::mutex> lock(m_mx);
        CloseFrame();
    }
    if (m_pWriter) {
        m_pWriter->Finish(m_nDroppedPending);
    }
    if (m_pMaker != nullptr) {
        ReleaseMakerLibrary(m_pMaker);
    }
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
        folder = NewSessionFolder(base);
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

int CRecorder::IsCameraConnected() {
    if (m_api.ZOLV_IsCameraConnected == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_IsCameraConnected();
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_IsCameraConnected", {}, r);
    return r;
}

int CRecorder::Init(void* window, unsigned int message, int arg3, int arg4, void* buf0, void* buf1,
                    void* buf2, int camMode) {
    if (m_api.InitZolvCam == nullptr) {
        return 0;
    }
    const int r = m_api.InitZolvCam(window, message, arg3, arg4, buf0, buf1, buf2, camMode);
    std::lock_guard<std::mutex> lock(m_mx);
    CloseFrame();
    if (r != 0) {
        if (!m_pWriter) {
            StartRecording();
        } else if (std::string err; !m_pWriter->Resume(&err)) {
            Say("cannot go on recording: " + err + "; the camera keeps working");
        }
    }
    RecordCall("InitZolvCam", {int64_t{message}, arg3, arg4, camMode}, r);
    return r;
}

int CRecorder::Exit() {
    if (m_api.ExitZolvCam == nullptr) {
        return 0;
    }
    const int r = m_api.ExitZolvCam();
    std::lock_guard<std::mutex> lock(m_mx);
    CloseFrame();
    RecordCall("ExitZolvCam", {}, r);
    // The camera is closed: everything waiting is written and the writer ends here, on the
    // host's thread, rather than at unload, where Windows could not wait for it.
    if (m_pWriter) {
        m_pWriter->Finish(m_nDroppedPending);
        m_nDroppedPending = 0;
    }
    return r;
}

int CRecorder::StartCam(int a) {
    if (m_api.ZOLV_StartCam == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_StartCam(a);
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_StartCam", {a}, r);
    return r;
}

int CRecorder::StopCam(int a) {
    if (m_api.ZOLV_StopCam == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_StopCam(a);
    std::lock_guard<std::mutex> lock(m_mx);
    CloseFrame();
    RecordCall("ZOLV_StopCam", {a}, r);
    return r;
}

int CRecorder::SetDepthRange(int nearMm, int farMm) {
    if (m_api.ZOLV_SetDepthRange == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_SetDepthRange(nearMm, farMm);
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_SetDepthRange", {nearMm, farMm}, r);
    return r;
}

int CRecorder::SetResolution(int a, int width, int height) {
    if (m_api.ZOLV_SetResolution == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_SetResolution(a, width, height);
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_SetResolution", {a, width, height}, r);
    return r;
}

int CRecorder::SetZoom(int zoom) {
    if (m_api.ZOLV_SetZoom == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_SetZoom(zoom);
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_SetZoom", {zoom}, r);
    return r;
}

int CRecorder::SetEnableNear(int enable) {
    if (m_api.ZOLV_SetEnableNear == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_SetEnableNear(enable);
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_SetEnableNear", {enable}, r);
    return r;
}

int CRecorder::SetSavingMode(int mode) {
    if (m_api.ZOLV_SetSavingMode == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_SetSavingMode(mode);
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_SetSavingMode", {mode}, r);
    return r;
}

int CRecorder::GetPType(int which) {
    if (m_api.ZOLV_GetPType == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_GetPType(which);
    std::lock_guard<std::mutex> lock(m_mx);
    RecordCall("ZOLV_GetPType", {which}, r);
    return r;
}

int CRecorder::LoadZDTable(int* table, int qvga) {
    if (m_api.ZOLV_LoadZDTable == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_LoadZDTable(table, qvga);
    std::lock_guard<std::mutex> lock(m_mx);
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
            return r;
        }
    }
    RecordCall("ZOLV_LoadZDTable", {qvga}, r);
    return r;
}

int CRecorder::GetPeakPos(void* peakInfo) {
    if (m_api.ZOLV_GetPeakPos == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_GetPeakPos(peakInfo);
    std::lock_guard<std::mutex> lock(m_mx);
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
    return r;
}

int CRecorder::GetImage(void* buffer, int mode, int a3, int a4, int a5, int* out, int a7, int a8) {
    if (m_api.ZOLV_GetImage == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_GetImage(buffer, mode, a3, a4, a5, out, a7, a8);
    std::lock_guard<std::mutex> lock(m_mx);
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::Image, "ZOLV_GetImage", &bSecond)) {
        CopyBuffer(buffer, r, mode, out != nullptr ? *out : 0, &f->frame.image, &f->image);
    }
    return r;
}

int CRecorder::GetGrayImage(void* buffer) {
    if (m_api.ZOLV_GetGrayImage == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_GetGrayImage(buffer);
    std::lock_guard<std::mutex> lock(m_mx);
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::GrayImage, "ZOLV_GetGrayImage", &bSecond)) {
        CopyBuffer(buffer, r, 0, 0, &f->frame.grey, &f->grey);
    }
    return r;
}

int CRecorder::GetColorImage(void* buffer) {
    if (m_api.ZOLV_GetColorImage == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_GetColorImage(buffer);
    std::lock_guard<std::mutex> lock(m_mx);
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::ColorImage, "ZOLV_GetColorImage", &bSecond)) {
        CopyBuffer(buffer, r, 0, 0, &f->frame.colour, &f->colour);
    }
    return r;
}

namespace {

// The small image's answer: its size, and its samples when the size lies within the frame
// buffer's area (a larger claim is kept as a size only).
template <typename T>
void CopySmall(const T* image, const int* width, const int* height, rec::SmallAnswer* answer,
               std::vector<uint8_t>* pixels) {
    answer->bCalled = true;
    answer->nWidth = width != nullptr ? *width : 0;
    answer->nHeight = height != nullptr ? *height : 0;
    answer->bNull = true;
    answer->png.clear();
    pixels->clear();
    if (image != nullptr && answer->nWidth > 0 && answer->nHeight > 0 &&
        answer->nWidth <= rec::kMaxImageWidth && answer->nHeight <= rec::kMaxImageHeight) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(image);
        pixels->assign(bytes, bytes + size_t(answer->nWidth) * size_t(answer->nHeight) * sizeof(T));
        answer->bNull = false;
    }
}

}  // namespace

unsigned short* CRecorder::GetSmallImageW(int* width, int* height) {
    if (m_api.ZOLV_GetSmallImageW == nullptr) {
        return nullptr;
    }
    unsigned short* r = m_api.ZOLV_GetSmallImageW(width, height);
    std::lock_guard<std::mutex> lock(m_mx);
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::SmallImageW, "ZOLV_GetSmallImageW", &bSecond)) {
        CopySmall(r, width, height, &f->frame.small, &f->small);
    }
    return r;
}

unsigned char* CRecorder::GetSmallImage(int* width, int* height) {
    if (m_api.ZOLV_GetSmallImage == nullptr) {
        return nullptr;
    }
    unsigned char* r = m_api.ZOLV_GetSmallImage(width, height);
    std::lock_guard<std::mutex> lock(m_mx);
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::SmallImage, "ZOLV_GetSmallImage", &bSecond)) {
        CopySmall(r, width, height, &f->frame.small8, &f->small8);
    }
    return r;
}

int CRecorder::IsNearObject() {
    if (m_api.ZOLV_IsNearObject == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_IsNearObject();
    std::lock_guard<std::mutex> lock(m_mx);
    bool bSecond = false;
    m_nLastNear = r;
    if (PendingItem* f = FrameFor(EFrameEntry::NearObject, "ZOLV_IsNearObject", &bSecond)) {
        f->frame.bNear = true;
        f->frame.nNear = r;
    }
    return r;
}

int CRecorder::GetObject(void* rects, int capacity) {
    if (m_api.ZOLV_GetObject == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_GetObject(rects, capacity);
    std::lock_guard<std::mutex> lock(m_mx);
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
    return r;
}

int CRecorder::GetDeviceInfo(int which, int* twoInts) {
    if (m_api.ZOLV_GetDeviceInfo == nullptr) {
        return 0;
    }
    const int r = m_api.ZOLV_GetDeviceInfo(which, twoInts);
    std::lock_guard<std::mutex> lock(m_mx);
    bool bSecond = false;
    if (PendingItem* f = FrameFor(EFrameEntry::DeviceInfo, "ZOLV_GetDeviceInfo", &bSecond)) {
        rec::FrameRecord& fr = f->frame;
        fr.bDeviceInfo = true;
        fr.nDeviceInfoWhich = which;
        fr.nDeviceInfoResult = r;
        fr.deviceInfo = {twoInts != nullptr ? twoInts[0] : 0, twoInts != nullptr ? twoInts[1] : 0};
    }
    return r;
}

}  // namespace recorder
