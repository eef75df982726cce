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
};
