// The camera connection as the dialog sees it: opening, the settings the library is given,
// starting and stopping the stream, watching it and opening it again when the camera comes
// back. It calls the library through the entries it is given (the viewer's: g_cam) and holds
// the library's module; the dialog asks it and shows what it answers (message boxes, labels,
// the view's status, the watch timer). Test programs, probes and benchmarks open their
// cameras through it too, so every host makes the same calls in the same order.
#pragma once

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "system/Module.h"

// What the library is told about the picture. One field per setting; ApplySettings hands
// each to the library in one place.
struct CameraSettings {
    int bQvga = 0;  // 0: 640 x 480 with the VGA depth table; 1: 320 x 240 with the QVGA one
    int nZoom = 50;
    int nDepthRange = 2000;  // far limit, mm
};

// The library's depth table and its type, as the last ZOLV_LoadZDTable left them.
struct DepthTable {
    ZdTable m_zdTable{};
    int m_nZdType = 0;
};

enum class CameraOpen {
    kOpened,        // InitZolvCam accepted the connection
    kNoConnection,  // the library has no InitZolvCam: it stays loaded, nothing is opened
    kNoCamera,      // the library says no camera is connected; InitZolvCam never ran
    kInitFailed,    // InitZolvCam refused; the library is unloaded
};

// What a tick of the watch found.
enum class CameraWatch {
    kStopWatching,  // nothing to watch (stopped, or the library cannot say)
    kFine,          // frames flow, or the camera is still away
    kNoFrames,      // no frame for a second; the camera is there
    kNoFramesLong,  // no frame for three seconds; the camera is there: worth a word in the view
    kGone,          // the camera went away: the stream is stopped
    kBack,          // the camera that went away is there again: reopen
};

class CCameraSession {
public:
    // cam: the entries it calls, as the library loaded into Library() fills them (LoadCamera-
    // Library* fills g_cam); a host may hand in its own copy, say one that watches an entry.
    explicit CCameraSession(const CameraApi& cam) : m_cam(cam) {}
    CCameraSession(const CCameraSession&) = delete;
    CCameraSession& operator=(const CCameraSession&) = delete;

    // The module the dialog loads the library into (m_hCamLib).
    CModule& Library() { return m_hCamLib; }
    const CModule& Library() const { return m_hCamLib; }

    // After the library is loaded: asks for the camera and the product type (g_nPType,
    // g_nCamMode) and opens the connection that posts message to target and works in buffers
    // 0-2 (pBuf). kInitFailed leaves the library loaded for the caller to say so, then Unload.
    CameraOpen Open(void* target, UINT message, FrameBuffer* const (&pBuf)[3]);
    // Stops the stream and ends the connection; the library stays loaded.
    void Disconnect();
    // Disconnect when a library is loaded, then lets go of the library, which stays mapped
    // until the process ends (see ReleaseCameraLibrary).
    void Close();
    // Lets go of the library without a word to it; every entry of g_cam counts as absent. It
    // stays mapped (a failed InitZolvCam may have left a thread of its own running).
    void Unload() { ReleaseCameraLibrary(m_hCamLib); }

    // The settings, in the library's order: resolution, zoom, depth range, near mode, depth
    // table. bAll false gives what a start changes: resolution and depth table.
    void ApplySettings(const CameraSettings& settings, bool bAll = true);
    void SetDepthRange(int nFarMm);

    // Start: the resolution and table the settings say, then the stream. now: the clock, ms.
    // True when the stream is to be watched (the library can say whether its camera is there).
    bool Start(const CameraSettings& settings, int now);
    // Stop. True when the watch may end (the camera did not go away).
    bool Stop();
    // A frame arrived at now (ms).
    void FrameArrived(int now) { m_nLastFrameClock = now; }

    // One tick of the watch at now (ms). kGone has already stopped the stream.
    CameraWatch Watch(int now);
    // Whether the library reports its camera there now (false when it cannot say).
    bool IsCameraThere() const;
    // Ends the connection and opens it again with settings; false when the library refuses
    // (the camera is still away). On success the camera counts as back.
    bool Reopen(const CameraSettings& settings);
    // The stream is to start again once the camera is back; TakeResume answers and forgets it.
    void ResumeOnReturn() { m_bResumeOnReturn = 1; }
    bool TakeResume();

    bool IsRunning() const { return m_bRunning != 0; }
    bool IsCameraGone() const { return m_bCameraGone != 0; }
    const DepthTable& Table() const { return m_table; }

private:
    bool Init();

    const CameraApi& m_cam;
    CModule m_hCamLib;
    DepthTable m_table;
    int m_bRunning = 0;
    // The library said the camera went away while it streamed; the session waits for it.
    int m_bCameraGone = 0;
    // It was streaming when it went: streaming starts again when it is back.
    int m_bResumeOnReturn = 0;
    // Clock at the last frame-ready message (or at Start), ms.
    int m_nLastFrameClock = 0;
    // What InitZolvCam was given, for a reopen.
    void* m_pTarget = nullptr;
    UINT m_nMessage = 0;
    FrameBuffer* m_pBuf[3] = {nullptr, nullptr, nullptr};
};
