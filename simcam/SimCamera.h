// The simulated camera device behind the library's entry points: connection state, the
// frame worker thread, the handoff of finished frames to the host, and the host's settings.
// Every member may be called from any thread, in any order, any number of times.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "camera/CameraApi.h"
#include "simcam/SimPlayback.h"
#include "simcam/SimScene.h"
#include "simcam/SimSettings.h"
#include "simcam/SimSystem.h"
#include "simcam/SimTracker.h"
#include "simcam/SimTypes.h"

namespace simcam {

// Mode value of ZOLV_GetImage that fills the source image; other modes are not supported.
inline constexpr int kImageModeSource = 8;
// First of the two ints ZOLV_GetDeviceInfo writes; the second is the product type.
inline constexpr int kFirmwareVersion = 0x0100;

class CSimCamera {
public:
    CSimCamera();
    explicit CSimCamera(CSettingsReader::Lookup lookup, CSettingsReader::Warn warn);
    ~CSimCamera();
    CSimCamera(const CSimCamera&) = delete;
    CSimCamera& operator=(const CSimCamera&) = delete;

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
    struct FrameSlot {
        uint32_t nIndex = 0;
        std::array<uint16_t, kSmallPixels> depth{};
        std::array<uint8_t, kSmallPixels> codes{};
        TrackResult track{};
    };

    using SteadyClock = std::chrono::steady_clock;

    static void ThreadMain(void* self);
    void WorkerLoop();
    bool OnWorkerThread() const;
    void JoinWorker();         // m_mxLife held, m_mx not held
    void LatchNewest();        // m_mx held
    bool FrameUsable() const;  // m_mx held
    // The camera leaves: the open connection loses it, and it stays away until its replug
    // delay has passed. m_mx held.
    void Unplug(SteadyClock::time_point now);
    // Whether the camera is plugged in; one whose replug delay has passed is back. m_mx held.
    bool CameraPresent(SteadyClock::time_point now);

    // m_mxLife serialises Init/Exit/Start/Stop; m_mx guards everything the worker shares.
    // Order: m_mxLife before m_mx. The worker takes only m_mx and never holds it while
    // rendering or posting.
    std::mutex m_mxLife;
    std::mutex m_mx;
    std::condition_variable m_cv;
    CSettingsReader m_reader;

    CWorkerThread m_worker;  // started and joined under m_mxLife

    bool m_bInit = false;
    SimSettings m_settings;
    SimParams m_params;
    bool m_bQvga = false;
    int m_nSavingMode = 0;
    int m_nCamMode = 0;
    ZolvMessagePort m_port{};
    unsigned int m_nMessage = 0;
    std::array<void*, 3> m_buffers{};
    bool m_bStop = false;
    bool m_bUnplugged = false;  // this connection lost its camera; only Init opens a new one
    // The camera itself, whatever the host opens or closes: away from the moment it was
    // unplugged until m_nReplugAfterS seconds later (-1: for good).
    bool m_bCameraAway = false;
    SteadyClock::time_point m_tAwaySince{};
    int m_nReplugAfterS = -1;
    uint32_t m_nNextIndex = 0;
    int64_t m_nProduced = 0;

    // Three frames change hands: the worker renders into m_pBack, publishes it as m_pReady,
    // and the host latches m_pReady as m_pFetched, which the worker never touches.
    std::unique_ptr<FrameSlot> m_pBack;
    std::unique_ptr<FrameSlot> m_pReady;
    std::unique_ptr<FrameSlot> m_pFetched;
    bool m_bReadyFresh = false;
    bool m_bHasFetched = false;
    bool m_bPeakLatched = false;  // GetPeakPos latched since the last small-image fetch

    // Used by the worker only while it runs; replaced only while it does not.
    std::unique_ptr<CSimScene> m_pScene;
    std::unique_ptr<CTracker> m_pTracker;
    // ZOLVCAM_PLAYBACK's depth images in the scene's place; null: the scene.
    std::shared_ptr<CDepthSource> m_pSource;
};

}  // namespace simcam
