// The Windows vocabulary every layer speaks: on Windows the real <windows.h>, elsewhere our own
// subset with the same names, the same layouts and the same values, so that any product header
// compiles unchanged beside the real one. Nothing else defines a Windows name.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#else  // !_WIN32

#include <cstdint>

// Integer types, 32 bits wide as on Windows whatever the data model.
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = unsigned int;
using BOOL = int;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

// Handles are opaque pointers of distinct types, as the real header declares them.
#define DECLARE_HANDLE(name) \
    struct name##__;         \
    using name = name##__*
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;

// A resource id carried in a handle or name argument, as MAKEINTRESOURCE does it.
#define IS_INTRESOURCE(r) ((reinterpret_cast<uintptr_t>(r) >> 16) == 0)

struct RECT {
    LONG left;
    LONG top;
    LONG right;   // exclusive when drawing
    LONG bottom;  // exclusive when drawing
};

struct POINT {
    LONG x;
    LONG y;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// Header of a control notification (WM_NOTIFY).
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

#define BI_RGB 0L

#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_QUERYDRAGICON 0x0037
#define WM_NOTIFY 0x004E
#define WM_INITDIALOG 0x0110
#define WM_KEYDOWN 0x0100
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_MOUSELEAVE 0x02A3
#define WM_USER 0x0400

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28

#define IDOK 1
#define IDCANCEL 2

#define BN_CLICKED 0

#define NM_FIRST (0U - 0U)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define CDRF_DODEFAULT 0x00000000

#endif  // _WIN32

// The layouts the camera library and the drawing code rely on, on every platform.
static_assert(sizeof(RECT) == 16);
static_assert(sizeof(POINT) == 8);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(NMHDR) == 3 * sizeof(void*));
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
