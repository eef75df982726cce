// Window message and notification numbers the dialog layer routes.
#pragma once

#include <cstdint>

using LRESULT = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;

inline constexpr unsigned int WM_DESTROY = 0x0002;
inline constexpr unsigned int WM_PAINT = 0x000F;
inline constexpr unsigned int WM_QUERYDRAGICON = 0x0037;
inline constexpr unsigned int WM_NOTIFY = 0x004E;
inline constexpr unsigned int WM_INITDIALOG = 0x0110;
inline constexpr unsigned int WM_COMMAND = 0x0111;
inline constexpr unsigned int WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned int WM_USER = 0x0400;

// Control notification codes.
inline constexpr int BN_CLICKED = 0;
inline constexpr int NM_CUSTOMDRAW = -12;

// Custom-draw answer asking for the control's default drawing.
inline constexpr LRESULT CDRF_DODEFAULT = 0;

// Header of a control notification (WM_NOTIFY).
struct NMHDR {
    void* hwndFrom;
    int idFrom;
    int code;
};

// One routed message. id/code identify the control for WM_COMMAND and WM_NOTIFY; pt is the
// client position for mouse messages; pNotify points at the notification header for WM_NOTIFY.
struct Message {
    unsigned int message = 0;
    int nId = 0;
    int nCode = 0;
    int x = 0;
    int y = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    NMHDR* pNotify = nullptr;
};
