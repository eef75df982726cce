// The stand-in playing a recording (ZOLVCAM_PLAYBACK naming a folder with session.json): every
// entry answers what the recorded library answered, and the frames are posted at their
// recorded times (ZOLVCAM_FPS, when set, paces them instead), in a loop. The frame handoff is
// the stand-in's: ZOLV_GetPeakPos fetches the newest posted frame and the other entries answer
// for it. ZOLVCAM_UNPLUG_AFTER ends the stream after that many frames, as it does live.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "camera/CameraApi.h"  // on Windows <windows.h>, whose GetObject macro renames the member
#include "platform/MessagePort.h"
#include "recording/RecReader.h"
#include "simcam/SimSettings.h"
#include "simcam/SimSystem.h"

namespace simcam {

class CPlaybackCamera {
public:
    CPlaybackCamera();
    ~CPlaybackCamera();
    CPlaybackCamera(const CPlaybackCamera&) = delete;
    CPlaybackCamera& operator=(const CPlaybackCamera&) = delete;

    int IsConnected();
    int Init(void* window, unsigned int message, void* buf0, void* buf1, void* buf2, int camMode);
    int Exit();
    int Start();
    int Stop();
    int SetDepthRange(int nearMm, int farMm);
    int SetResolution(int width, int height);
    int SetZoom(int zoom);
    int SetEnableNear(int enable);
    int SetSavingMode(int mode);
    int GetImage(void* buffer, int mode, int* out);
    int GetGrayImage(void* buffer);
    int GetColorImage(void* buffer);
    int LoadZDTable(int* table, int qvga);
    unsigned short* GetSmallImageW(int* width, int* height);
    unsigned char* GetSmallImage(int* width, int* height);
    int IsNearObject();
    int GetPeakPos(void* peakInfo);
    int GetObject(void* rects, int capacity);
    int GetDeviceInfo(int which, int* twoInts);
    int GetPType(int which);

private:
    struct PlayFrame {
        size_t nIndex = 0;  // into the recording's frames
        rec::FrameImages images;
        bool bNearAsked = false;
        bool bPeakGiven = false;
        bool bPeak2Given = false;
    };
    using SteadyClock = std::chrono::steady_clock;

    // The recording, read and checked once per process; false when it cannot be played.
    bool Recording();
    static void ThreadMain(void* self);
    void WorkerLoop();
    bool OnWorkerThread() const;
    void JoinWorker();
    int AcceptWhileOpen();
    void LatchNewest();                 // m_mx held
    const rec::FrameRecord* Fetched();  // m_mx held: the fetched frame, latching one if none
    int WriteBuffer(const rec::BufferAnswer& answer, const rec::Image& image, void* buffer);
    // Milliseconds from frame i to the next one played.
    double GapAfter(size_t i) const;

    std::shared_ptr<const rec::CRecording> m_pRec;
    bool m_bOpened = false;
    CSettingsReader m_reader;

    std::mutex m_mxLife;
    std::mutex m_mx;
    std::condition_variable m_cv;
    CWorkerThread m_worker;
    bool m_bInit = false;
    bool m_bStop = false;
    bool m_bUnplugged = false;
    SimSettings m_settings;
    ZolvMessagePort m_port{};
    unsigned int m_nMessage = 0;
    size_t m_nNext = 0;  // the next recorded frame to post
    int64_t m_nProduced = 0;

    std::unique_ptr<PlayFrame> m_pBack;
    std::unique_ptr<PlayFrame> m_pReady;
    std::unique_ptr<PlayFrame> m_pFetched;
    bool m_bReadyFresh = false;
    bool m_bHasFetched = false;
    bool m_bPeakLatched = false;
};

}  // namespace simcam
