// The port a dialog hands the camera library for its frame-ready message (Linux backends).
#pragma once

#include "camera/CameraApi.h"
#include "platform/Dialog.h"
#include "platform/MessagePort.h"

inline ZolvMessagePort* FrameReadyPortOf(CDialog& dlg) {
    return static_cast<ZolvMessagePort*>(dlg.GetFrameReadyTarget(WM_FRAME_READY));
}
