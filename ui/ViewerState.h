// The fields of the main dialog that the per-frame code and the control handlers share: the
// frame path's own part (FrameState) and what only the dialog uses.
#pragma once

#include "pipeline/FrameState.h"
#include "platform/Icon.h"
#include "platform/Module.h"
#include "platform/WinTypes.h"
#include "res/Resource.h"

struct ViewerState : FrameState {
    HICON m_hIcon = IconFromResource(IDR_MAINFRAME);
    CModule m_hCamLib;
    int m_bRunning = 0;
    int m_nZoom = 50;
    // The library said the camera went away while it streamed; the dialog waits for it.
    int m_bCameraGone = 0;
    // It was streaming when it went: streaming starts again when it is back.
    int m_bResumeOnReturn = 0;
    // Clock at the last frame-ready message (or at Start), ms.
    int m_nLastFrameClock = 0;
};
