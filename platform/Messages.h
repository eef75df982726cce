// One window message as the dialog layer routes it.
#pragma once

#include "platform/WinTypes.h"

// id/code identify the control for WM_COMMAND and WM_NOTIFY; x, y are the client position for
// mouse messages; pNotify points at the notification header for WM_NOTIFY.
struct Message {
    UINT message = 0;
    int nId = 0;
    UINT nCode = 0;
    int x = 0;
    int y = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    NMHDR* pNotify = nullptr;
};
