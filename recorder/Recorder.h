// The recorder: the camera library's entries, each passed to the maker's library (loaded from
// this library's own folder) with its answer returned unchanged, and written down. The calls a
// frame-ready message makes are gathered into one frame; a frame's copy is made on the caller's
// thread and everything slow happens on the writer's.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "recorder/RecordWriter.h"
#include "recording/RecFormat.h"
#include "system/Module.h"

namespace recorder {

// Which entry a per-frame call is, for telling where one frame ends and the next begins.
enum class EFrameEntry {
    PeakPos,
    Image,
    GrayImage,
    ColorImage,
    DeviceInfo,
    SmallImageW,
    SmallImage,
    NearObject,
    Object,
    Count
};

class CRecorder {
public:
    // Loads the maker's library from folder (absolute); with an empty folder or a library
    // that does not load, says so on standard error and forwards nothing.
    explicit CRecorder(const std::string& folder);
    ~CRecorder();
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    bool HasMaker() const { return m_maker.IsLoaded(); }

    // The library's entries (camera/CameraEntries.h): each passes its call to the maker's
    // entry, records the answer and returns it unchanged; 0 or null when the maker lacks the
    // entry. Nothing thrown leaves them: a failure while recording (memory, above all) stops
    // recording with one line on standard error, and the camera goes on.
#define ZOLV_RECORDER_ENTRY(R, name, params, args) R name params noexcept;
    ZOLV_CAMERA_ENTRIES(ZOLV_RECORDER_ENTRY)
#undef ZOLV_RECORDER_ENTRY

private:
    // The maker's entry Member called with args, its answer recorded as entry E records it.
    template <auto Member, ECameraEntry E, typename... A>
    auto Pass(A... args) noexcept;
    // How entry E's answer is recorded: a session call by default, or its own way. m_mx held.
    template <ECameraEntry E, typename R, typename... A>
    void Record(R result, A... args);
    // Recording could not go on (an allocation failed): says so once and lets go of the
    // writer. m_mx not held.
    void StopAfterFailure(const char* why) noexcept;

    void OnInit(int r, const void* window, unsigned int message, int arg3, int arg4,
                const void* buf0, const void* buf1, const void* buf2, int camMode);
    void OnExit(int r);
    void OnStopCam(int r, int a);
    void OnLoadZDTable(int r, const int* table, int qvga);
    void OnPeakPos(int r, const void* peakInfo);
    void OnImage(int r, const void* buffer, int mode, int a3, int a4, int a5, const int* out,
                 int a7, int a8);
    void OnGrayImage(int r, const void* buffer);
    void OnColorImage(int r, const void* buffer);
    void OnSmallImageW(const unsigned short* r, const int* width, const int* height);
    void OnSmallImage(const unsigned char* r, const int* width, const int* height);
    void OnNearObject(int r);
    void OnObject(int r, const void* rects, int capacity);
    void OnDeviceInfo(int r, int which, const int* twoInts);

    double NowMs() const;
    // A session call: kept for session.json and written as a line. m_mx held.
    void RecordCall(const char* name, std::initializer_list<int64_t> args, int64_t result,
                    std::initializer_list<int64_t> values = {});
    // The frame a per-frame call belongs to: a call of an entry the open frame has already
    // answered begins the next frame (but for the viewer's second ZOLV_GetPeakPos of a frame,
    // see FrameFor). Null when that frame is not recorded. m_mx held.
    PendingItem* FrameFor(EFrameEntry entry, const char* name, bool* pbSecond);
    void CloseFrame();      // m_mx held
    void StartRecording();  // m_mx held
    void CopyBuffer(const void* buffer, int result, int mode, int out, rec::BufferAnswer* answer,
                    std::vector<uint8_t>* pixels);

    CModule m_maker;
    CameraApi m_api;
    std::string m_strMakerPath;

    std::mutex m_mx;
    std::atomic<bool> m_bFailed{false};  // recording stopped after a failure, for good
    std::chrono::steady_clock::time_point m_t0;
    rec::SessionRecord m_session;
    std::unique_ptr<CRecordWriter> m_pWriter;
    bool m_bTriedStart = false;  // a session's folder is made once per library load
    // The frame being gathered: m_bFrameOpen even when it is dropped (m_pFrame null).
    bool m_bFrameOpen = false;
    unsigned m_nSeen = 0;  // entries the open frame has answered
    bool m_bSecondPeak = false;
    EFrameEntry m_eLast = EFrameEntry::Count;  // the open frame's last entry
    int m_nLastNear = 0;                       // its ZOLV_IsNearObject answer
    PeakInfo m_firstPeak{};                    // its first tracking record
    std::unique_ptr<PendingItem> m_pFrame;
    int64_t m_nFrameSeq = 0;
    int64_t m_nDroppedPending = 0;
};

}  // namespace recorder
