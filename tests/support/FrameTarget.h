// The target a dialog hands the camera library for its frame-ready message, and posting to it
// as the library does: through the message port on Linux, with PostMessage on Windows.
#pragma once

#include "camera/CameraApi.h"
#include "platform/Dialog.h"
#include "platform/MessagePort.h"
#include "platform/WinTypes.h"

inline void* FrameReadyTargetOf(CDialog& dlg) {
    return dlg.GetFrameReadyTarget(WM_FRAME_READY);
}

inline void PostToTarget(void* target, UINT message) {
#if defined(_WIN32)
    PostMessageW(static_cast<HWND>(target), message, 0, 0);
#else
    auto* pPort = static_cast<ZolvMessagePort*>(target);
    pPort->post(pPort->context, message);
#endif
}
