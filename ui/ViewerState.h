// The fields of the main dialog that the per-frame code and the control handlers share: the
// frame path's own part (FrameState) and what only the dialog uses.
#pragma once

#include "pipeline/DepthTip.h"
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
    // The depth tip: where the pointer last was over the dialog, whether it still is, whether a
    // click hid the tip until the pointer moves again, and what the tip shows now.
    POINT m_ptPointer{0, 0};
    int m_bPointerIn = 0;
    int m_bTipDismissed = 0;
    int m_bTipShown = 0;
    POINT m_ptTip{0, 0};
    DepthTip m_tip;
};
