// The stand-in's stream, whatever makes its frames: the connection's life (Init, Exit, Start,
// Stop under one life lock), the worker thread that makes a frame at a time, hands it over and
// posts a frame-ready message through the host's port at a pace, the three frames that change
// hands between the worker and the host, the camera leaving after a number of frames, and what
// an unload may wait for. A camera derives from it and supplies only its frames (the hooks
// below) and its answers (the entries). Every entry may be called from any thread, in any
// order, any number of times.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "camera/CameraApi.h"  // on Windows <windows.h>, whose GetObject macro renames the member
#include "platform/MessagePort.h"
#include "simcam/SimSettings.h"
#include "simcam/SimSystem.h"

namespace simcam {

// The entries a camera answers itself, one line each (the connection's life is the stream's):
// CSimStream declares them pure, each camera declares its own by ZOLV_SIM_ANSWERS(, override).
// PREFIX and SUFFIX are declaration words (virtual, override, = 0), never expressions.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZOLV_SIM_ANSWERS(PREFIX, SUFFIX)                                   \
    PREFIX int IsConnected() SUFFIX;                                       \
    PREFIX int SetDepthRange(int nearMm, int farMm) SUFFIX;                \
    PREFIX int SetResolution(int width, int height) SUFFIX;                \
    PREFIX int SetZoom(int zoom) SUFFIX;                                   \
    PREFIX int SetEnableNear(int enable) SUFFIX;                           \
    PREFIX int SetSavingMode(int mode) SUFFIX;                             \
    PREFIX int GetImage(void* buffer, int mode, int* out) SUFFIX;          \
    PREFIX int GetGrayImage(void* buffer) SUFFIX;                          \
    PREFIX int GetColorImage(void* buffer) SUFFIX;                         \
    PREFIX int LoadZDTable(int* table, int qvga) SUFFIX;                   \
    PREFIX unsigned short* GetSmallImageW(int* width, int* height) SUFFIX; \
    PREFIX unsigned char* GetSmallImage(int* width, int* height) SUFFIX;   \
    PREFIX int IsNearObject() SUFFIX;                                      \
    PREFIX int GetPeakPos(void* peakInfo) SUFFIX;                          \
    PREFIX int GetObject(void* rects, int capacity) SUFFIX;                \
    PREFIX int GetDeviceInfo(int which, int* twoInts) SUFFIX;              \
    PREFIX int GetPType(int which) SUFFIX;
// NOLINTEND(bugprone-macro-parentheses)

class CSimStream {
public:
    CSimStream(const CSimStream&) = delete;
    CSimStream& operator=(const CSimStream&) = delete;

    // The connection. Called from inside post() (the worker's own thread) they never wait for
    // the worker: Stop and Exit only ask it to stop, Init and Start fail.
    int Init(void* window, unsigned int message, void* buf0, void* buf1, void* buf2, int camMode);
    int Exit();
    int Start();
    int Stop();

    // The camera's answers, each camera's own.
    ZOLV_SIM_ANSWERS(virtual, = 0)

protected:
    using SteadyClock = std::chrono::steady_clock;
    // The frames that change hands, by slot: the camera keeps kSlots frames of its own.
    static constexpr int kSlots = 3;

    CSimStream() = default;
    CSimStream(CSettingsReader::Lookup lookup, CSettingsReader::Warn warn);
    // The stream must have ended (EndStream) before the camera's frames go.
    virtual ~CSimStream() = default;

    // The unload's rule, first thing in the final camera's destructor: the worker is stopped
    // and joined, unless a running worker keeps the library loaded (Windows); then it has left
    // our code by now, and waiting for its end could only deadlock on the loader lock it needs.
    void EndStream();

    // Hooks, called by Init under the life lock with no worker running, m_mx not held: whether
    // there is anything to open now; then, with the settings just read, the camera's own
    // preparations for a new connection (its frames allocated, its scene or recording ready,
    // its start values: the entries leave those alone while no connection is open). False
    // fails Init.
    virtual bool CanOpen() = 0;
    virtual bool Prepare(const SimSettings& settings) = 0;
    // Worker, m_mx held: the frame to make next with the wait after it, and the wait before
    // the first frame of a start.
    struct FrameTurn {
        uint64_t nFrame = 0;
        SteadyClock::duration gap{};
    };
    virtual FrameTurn NextFrame() = 0;
    virtual SteadyClock::duration LeadIn() const = 0;
    // Worker, m_mx not held: makes frame into slot (the worker's own until handed over); false
    // when the camera can give no more (said already): it is then unplugged.
    virtual bool Render(uint64_t frame, int slot) = 0;

    // Everything below with m_mx held.
    bool IsOpen() const { return m_bInit; }
    bool IsUnplugged() const { return m_bUnplugged; }
    // Open, with its camera: the frame entries may answer.
    bool FrameUsable() const { return m_bInit && !m_bUnplugged; }
    const SimSettings& Settings() const { return m_settings; }
    // Whether the camera is plugged in; one whose replug delay has passed is back.
    bool CameraPresent(SteadyClock::time_point now);
    // Which frame the answers describe: ZOLV_GetPeakPos fetches the newest finished one; the
    // other entries answer for the fetched one, fetching the newest when none was (Fetch).
    // ZOLV_GetSmallImageW fetches the newest itself unless ZOLV_GetPeakPos has since the last
    // small image. Each says whether there is a fetched frame; FetchedSlot is its slot.
    bool Fetch();
    bool FetchForPeak();
    bool FetchForSmallImage();
    bool HasFetched() const { return m_bHasFetched; }
    int FetchedSlot() const { return m_nFetched; }

    CSettingsReader& Reader() { return m_reader; }

    // Guards everything the worker shares with the host. Order: the life lock before m_mx; the
    // worker takes only m_mx and never holds it while rendering or posting.
    std::mutex m_mx;

private:
    static void ThreadMain(void* self);
    void WorkerLoop();
    // Frame made, handed over and posted; false when the worker is to end. m_mx held.
    bool StreamFrame(uint64_t frame, std::unique_lock<std::mutex>& lock);
    void Post(std::unique_lock<std::mutex>& lock);
    bool OnWorkerThread() const;
    // Stop or Exit called from inside post(): the worker sees the flag as soon as post returns
    // and stops; the next Init, Exit or Start from another thread joins it.
    int StopFromWorker();
    void JoinWorker();   // life lock held, m_mx not held
    void LatchNewest();  // m_mx held
    // The camera leaves: the open connection loses it, and it stays away until its replug
    // delay has passed. m_mx held.
    void Unplug(SteadyClock::time_point now);

    std::mutex m_mxLife;  // serialises Init/Exit/Start/Stop
    std::condition_variable m_cv;
    CSettingsReader m_reader;
    CWorkerThread m_worker;  // started and joined under m_mxLife

    bool m_bInit = false;
    SimSettings m_settings;
    int m_nCamMode = 0;
    ZolvMessagePort m_port{};
    unsigned int m_nMessage = 0;
    std::array<void*, 3> m_buffers{};  // kept, never written
    bool m_bStop = false;
    bool m_bUnplugged = false;  // this connection lost its camera; only Init opens a new one
    // The camera itself, whatever the host opens or closes: away from the moment it was
    // unplugged until m_nReplugAfterS seconds later (-1: for good).
    bool m_bCameraAway = false;
    SteadyClock::time_point m_tAwaySince{};
    int m_nReplugAfterS = -1;
    int64_t m_nProduced = 0;

    // The worker makes a frame in slot m_nBack, hands it over as m_nReady, and the host latches
    // m_nReady as m_nFetched, which the worker never touches.
    int m_nBack = 0;
    int m_nReady = 1;
    int m_nFetched = 2;
    bool m_bReadyFresh = false;
    bool m_bHasFetched = false;
    bool m_bPeakLatched = false;  // GetPeakPos latched since the last small-image fetch
};

}  // namespace simcam
