// The recorder: the camera library's entries, each passed to the maker's library (loaded from
// this library's own folder) with its answer returned unchanged, and written down. The calls a
// frame-ready message makes are gathered into one frame; a frame's copy is made on the caller's
// thread and everything slow happens on the writer's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "recorder/RecordWriter.h"
#include "recording/RecFormat.h"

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

    bool HasMaker() const { return m_pMaker != nullptr; }

    int IsCameraConnected();
    int Init(void* window, unsigned int message, int arg3, int arg4, void* buf0, void* buf1,
             void* buf2, int camMode);
    int Exit();
    int StartCam(int a);
    int StopCam(int a);
    int SetDepthRange(int nearMm, int farMm);
    int SetResolution(int a, int width, int height);
    int GetImage(void* buffer, int mode, int a3, int a4, int a5, int* out, int a7, int a8);
    int GetGrayImage(void* buffer);
    int GetColorImage(void* buffer);
    int SetZoom(int zoom);
    int LoadZDTable(int* table, int qvga);
    unsigned char* GetSmallImage(int* width, int* height);
    unsigned short* GetSmallImageW(int* width, int* height);
    int IsNearObject();
    int GetPeakPos(void* peakInfo);
    int GetObject(void* rects, int capacity);
    int SetEnableNear(int enable);
    int GetDeviceInfo(int which, int* twoInts);
    int GetPType(int which);
    int SetSavingMode(int mode);

private:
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

    void* m_pMaker = nullptr;
    CameraApi m_api;
    std::string m_strMakerPath;

    std::mutex m_mx;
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
