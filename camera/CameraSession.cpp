#include "camera/CameraSession.h"

#include <cstdint>

namespace {

constexpr int kNearLimitMm = 200;
constexpr int kInitArg3 = -1;
constexpr int kInitArg4 = 30;
constexpr int kNoFramesMs = 1000;
// A connected camera without a frame for this long (its thread may not have started) is said
// to be silent.
constexpr int kNoFramesLongMs = 3000;

}  // namespace

CameraOpen CCameraSession::Open(void* target, UINT message, FrameBuffer* const (&pBuf)[3]) {
    m_pTarget = target;
    m_nMessage = message;
    for (int i = 0; i < 3; ++i) {
        m_pBuf[i] = pBuf[i];
    }
    if (m_cam.InitZolvCam == nullptr) {
        return CameraOpen::kNoConnection;
    }
    if (m_cam.ZOLV_IsCameraConnected != nullptr && m_cam.ZOLV_IsCameraConnected() == 0) {
        return CameraOpen::kNoCamera;
    }
    g_nPType = m_cam.ZOLV_GetPType != nullptr ? m_cam.ZOLV_GetPType(0) : 0;
    g_nCamMode = g_nPType != 0 ? 2 : 0;
    if (!Init()) {
        return CameraOpen::kInitFailed;
    }
    return CameraOpen::kOpened;
}

bool CCameraSession::Init() {
    return m_cam.InitZolvCam(m_pTarget, m_nMessage, kInitArg3, kInitArg4, m_pBuf[0], m_pBuf[1],
                             m_pBuf[2], g_nCamMode) != 0;
}

void CCameraSession::Disconnect() {
    if (m_cam.ZOLV_StopCam != nullptr) {
        m_cam.ZOLV_StopCam(0);
    }
    if (m_cam.ExitZolvCam != nullptr) {
        m_cam.ExitZolvCam();
    }
}

void CCameraSession::Close() {
    if (m_hCamLib.IsLoaded()) {
        Disconnect();
        // The entries are cleared but the library stays mapped until the process ends: a
        // thread of its own may still run after ExitZolvCam returned.
        ReleaseCameraLibrary(m_hCamLib);
    }
}

void CCameraSession::ApplySettings(const CameraSettings& settings, bool bAll) {
    const int nQvga = settings.bQvga != 0 ? 1 : 0;
    if (m_cam.ZOLV_SetResolution != nullptr) {
        m_cam.ZOLV_SetResolution(0, nQvga == 0 ? 640 : 320, nQvga == 0 ? 480 : 240);
    }
    if (bAll) {
        if (m_cam.ZOLV_SetZoom != nullptr) {
            m_cam.ZOLV_SetZoom(settings.nZoom);
        }
        SetDepthRange(settings.nDepthRange);
        if (m_cam.ZOLV_SetEnableNear != nullptr) {
            m_cam.ZOLV_SetEnableNear(1);
        }
    }
    if (m_cam.ZOLV_LoadZDTable != nullptr) {
        m_table.m_nZdType = m_cam.ZOLV_LoadZDTable(m_table.m_zdTable.data(), nQvga);
    }
}

void CCameraSession::SetDepthRange(int nFarMm) {
    if (m_cam.ZOLV_SetDepthRange != nullptr) {
        m_cam.ZOLV_SetDepthRange(kNearLimitMm, nFarMm);
    }
}

bool CCameraSession::Start(const CameraSettings& settings, int now) {
    m_nLastFrameClock = now;
    ApplySettings(settings, false);
    if (m_cam.ZOLV_StartCam != nullptr) {
        m_cam.ZOLV_StartCam(0);
    }
    if (m_cam.ZOLV_SetSavingMode != nullptr) {
        m_cam.ZOLV_SetSavingMode(0);
    }
    m_bRunning = 1;
    // Only a library that can say whether its camera is there is watched.
    return m_cam.ZOLV_IsCameraConnected != nullptr;
}

bool CCameraSession::Stop() {
    if (m_cam.ZOLV_StopCam != nullptr) {
        m_cam.ZOLV_StopCam(0);
    }
    m_bRunning = 0;
    return m_bCameraGone == 0;
}

CameraWatch CCameraSession::Watch(int now) {
    if (m_cam.ZOLV_IsCameraConnected == nullptr) {
        return CameraWatch::kStopWatching;
    }
    if (m_bCameraGone != 0) {
        return m_cam.ZOLV_IsCameraConnected() != 0 ? CameraWatch::kBack : CameraWatch::kFine;
    }
    if (m_bRunning == 0) {
        return CameraWatch::kStopWatching;
    }
    // The tick count wraps like a 32-bit counter; the difference is taken modulo 2^32.
    const int32_t sinceFrame =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_nLastFrameClock));
    if (sinceFrame < kNoFramesMs) {
        return CameraWatch::kFine;
    }
    if (m_cam.ZOLV_IsCameraConnected() != 0) {
        return sinceFrame >= kNoFramesLongMs ? CameraWatch::kNoFramesLong : CameraWatch::kNoFrames;
    }
    // Stopped as Stop stops it; the watch goes on looking for the camera.
    if (m_cam.ZOLV_StopCam != nullptr) {
        m_cam.ZOLV_StopCam(0);
    }
    m_bRunning = 0;
    m_bCameraGone = 1;
    m_bResumeOnReturn = 1;
    return CameraWatch::kGone;
}

bool CCameraSession::IsCameraThere() const {
    return m_cam.ZOLV_IsCameraConnected != nullptr && m_cam.ZOLV_IsCameraConnected() != 0;
}

bool CCameraSession::Reopen(const CameraSettings& settings) {
    if (m_cam.ExitZolvCam != nullptr) {
        m_cam.ExitZolvCam();
    }
    if (m_cam.InitZolvCam != nullptr && !Init()) {
        return false;  // still gone; the next tick tries again
    }
    // The settings the connection had.
    ApplySettings(settings);
    m_bCameraGone = 0;
    return true;
}

bool CCameraSession::TakeResume() {
    const bool bResume = m_bResumeOnReturn != 0;
    m_bResumeOnReturn = 0;
    return bResume;
}
