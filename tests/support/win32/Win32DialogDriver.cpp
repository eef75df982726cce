#include "tests/support/win32/Win32DialogDriver.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "system/WideText_win32.h"
// After platform/WinTypes.h (through the driver's header), which brings <windows.h>.
#include <uxtheme.h>
#include <vssym32.h>

namespace {

constexpr UINT kRunTask = WM_APP + 7;
// A thread message marking where one pump of waiting messages ends (lParam tells the pumps apart).
constexpr UINT kPumpMark = WM_APP + 8;
// Windows' default limit of posts waiting in one queue.
constexpr int kMaxQueuedPosts = 10000;
constexpr wchar_t kTaskClass[] = L"zolvTestTasks";

HWND ControlAt(HWND hDialog, POINT ptClient) {
    // The topmost visible child under the point whose hit test does not let the click through
    // (static texts and group boxes answer HTTRANSPARENT, so the dialog gets their clicks).
    HWND hFound = nullptr;
    for (HWND h = GetWindow(hDialog, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h)) {
            continue;
        }
        RECT rc{};
        GetWindowRect(h, &rc);
        MapWindowPoints(nullptr, hDialog, reinterpret_cast<POINT*>(&rc), 2);
        if (!PtInRect(&rc, ptClient)) {
            continue;
        }
        POINT ptScreen = ptClient;
        ClientToScreen(hDialog, &ptScreen);
        const LRESULT hit = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y));
        if (hit == HTTRANSPARENT) {
            continue;
        }
        hFound = h;
        break;  // children are listed topmost first
    }
    return hFound;
}

}  // namespace

void PumpWindowMessages(HWND hDialog) {
    // What waits now, not what keeps arriving: a library posting flat out would otherwise keep
    // this loop going for ever. A thread message of our own queues behind every post made
    // before it; the pump ends there. Marks of pumps further out are put back at the end.
    static LPARAM s_nLastMark = 0;
    const LPARAM mark = ++s_nLastMark;
    const bool bMarked = PostThreadMessageW(GetCurrentThreadId(), kPumpMark, 0, mark) != FALSE;
    MSG msg;
    for (int n = 0; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (msg.hwnd == nullptr && msg.message == kPumpMark) {
            if (msg.lParam == mark) {
                break;
            }
            PostThreadMessageW(GetCurrentThreadId(), kPumpMark, 0, msg.lParam);
            continue;
        }
        if (hDialog == nullptr || !IsWindow(hDialog) || !IsDialogMessageW(hDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Without a mark (the queue is full) at most what a full queue holds.
        if (!bMarked && n >= kMaxQueuedPosts) {
            break;
        }
    }
}

CWin32DialogDriver::CWin32DialogDriver(CWin32DialogBackend& backend) : m_backend(backend) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CWin32DialogDriver::TaskWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTaskClass;
    RegisterClassW(&wc);  // fails harmlessly when registered already
    m_hTaskWindow = CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
}

CWin32DialogDriver::~CWin32DialogDriver() {
    if (m_hTaskWindow != nullptr) {
        // Tasks still queued go with their window.
        MSG msg;
        while (PeekMessageW(&msg, m_hTaskWindow, kRunTask, kRunTask, PM_REMOVE)) {
            delete reinterpret_cast<std::function<void()>*>(msg.lParam);
        }
        DestroyWindow(m_hTaskWindow);
    }
}

LRESULT CALLBACK CWin32DialogDriver::TaskWindowProc(HWND hWnd, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
    if (message == kRunTask) {
        std::unique_ptr<std::function<void()>> pTask(
            reinterpret_cast<std::function<void()>*>(lParam));
        (*pTask)();
        return 0;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

void CWin32DialogDriver::PostTask(std::function<void()> task) {
    auto* pTask = new std::function<void()>(std::move(task));
    if (m_hTaskWindow == nullptr ||
        !PostMessageW(m_hTaskWindow, kRunTask, 0, reinterpret_cast<LPARAM>(pTask))) {
        delete pTask;
    }
}

void CWin32DialogDriver::SendClick(POINT ptClient) {
    HWND hDialog = m_backend.Window();
    HWND hTarget = ControlAt(hDialog, ptClient);
    POINT pt = ptClient;
    if (hTarget == nullptr) {
        hTarget = hDialog;
    } else {
        MapWindowPoints(hDialog, hTarget, &pt, 1);
    }
    // A disabled window takes no mouse input at all.
    if (!IsWindowEnabled(hTarget)) {
        return;
    }
    const LPARAM lParam = MAKELPARAM(pt.x, pt.y);
    SendMessageW(hTarget, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    SendMessageW(hTarget, WM_LBUTTONUP, 0, lParam);
    PumpWindowMessages(hDialog);
}

bool CWin32DialogDriver::Click(int id) {
    const CWin32DialogBackend::Control* pControl = m_backend.Find(id);
    if (pControl == nullptr || !IsWindowVisible(pControl->hWnd)) {
        return false;
    }
    RECT rc = m_backend.GetItemRect(id);
    const POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    if (ControlAt(m_backend.Window(), pt) != pControl->hWnd) {
        return false;
    }
    SendClick(pt);
    return true;
}

void CWin32DialogDriver::LeftPress(POINT ptClient) {
    SendClick(ptClient);
}

void CWin32DialogDriver::MoveMouse(POINT ptClient) {
    HWND hDialog = m_backend.Window();
    // The system's pointer goes there, and the system sends the move to whatever lies under it
    // (hit test and all). Moves are input, which the pump below never reaches (posted messages
    // come first, and it stops at a posted mark), so they are handled here, now: left waiting,
    // they would reach the window later with a pointer position long gone.
    POINT ptScreen = ptClient;
    ClientToScreen(hDialog, &ptScreen);
    SetCursorPos(ptScreen.x, ptScreen.y);
    bool bDelivered = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
        bDelivered = true;
        DispatchMessageW(&msg);
    }
    // A system that moves its pointer later (or not at all, when it was there already): the
    // move the window would get, sent as the system would send it.
    HWND hTarget = ControlAt(hDialog, ptClient);
    if (!bDelivered) {
        POINT pt = ptClient;
        HWND hTo = hTarget != nullptr ? hTarget : hDialog;
        if (hTarget != nullptr) {
            MapWindowPoints(hDialog, hTarget, &pt, 1);
        }
        if (IsWindowEnabled(hTo)) {
            SendMessageW(hTo, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        }
    }
    PumpWindowMessages(hDialog);
    // Onto a control: the dialog hears that the pointer left it.
    if (hTarget != nullptr) {
        WaitForMouseLeave();
    }
}

void CWin32DialogDriver::WaitForMouseLeave() {
    // The system notices on its own time, on a system timer of the window (WM_SYSTIMER), which
    // the pump above never reaches: posted messages come before timers, and it stops at a
    // posted mark. Only that timer of the dialog is handled here, so no timer of the dialog's
    // own fires. The bound only guards against a hang.
    constexpr UINT kSystemTimer = 0x0118;
    constexpr int kPatienceMs = 5000;
    HWND hDialog = m_backend.Window();
    ProcessEventsUntil(
        [&] {
            MSG msg;
            while (PeekMessageW(&msg, hDialog, kSystemTimer, kSystemTimer, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
            PumpWindowMessages(hDialog);
            return !m_backend.m_bTrackingLeave;
        },
        kPatienceMs);
}

void CWin32DialogDriver::MoveMouseAway() {
    HWND hDialog = m_backend.Window();
    RECT rc{};
    GetWindowRect(hDialog, &rc);
    // Beside the window, or above it when it touches the screen's right edge.
    POINT pt{rc.right + 40, rc.top + 40};
    if (pt.x >= GetSystemMetrics(SM_CXSCREEN)) {
        pt = POINT{rc.left + 40, rc.top > 40 ? rc.top - 40 : rc.bottom + 40};
    }
    SetCursorPos(pt.x, pt.y);
    WaitForMouseLeave();
}

void CWin32DialogDriver::PressKey(DriverKey key) {
    UINT vk = 0;
    wchar_t ch = 0;
    bool bShift = false;
    switch (key) {
        case DriverKey::Enter:
            vk = VK_RETURN;
            ch = L'\r';
            break;
        case DriverKey::Escape:
            vk = VK_ESCAPE;
            ch = 0x1b;
            break;
        case DriverKey::Tab:
            vk = VK_TAB;
            ch = L'\t';
            break;
        case DriverKey::BackTab:
            vk = VK_TAB;
            bShift = true;
            break;
        case DriverKey::Space:
            vk = VK_SPACE;
            ch = L' ';
            break;
        case DriverKey::Left:
            vk = VK_LEFT;
            break;
        case DriverKey::Right:
            vk = VK_RIGHT;
            break;
        case DriverKey::Home:
            vk = VK_HOME;
            break;
        case DriverKey::End:
            vk = VK_END;
            break;
        case DriverKey::PageUp:
            vk = VK_PRIOR;
            break;
        case DriverKey::PageDown:
            vk = VK_NEXT;
            break;
    }
    HWND hDialog = m_backend.Window();
    HWND hFocus = GetFocus();
    HWND hTarget = hFocus != nullptr ? hFocus : hDialog;
    // The dialog manager reads the shift state from the keyboard state for Shift+Tab.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE previousShift = keys[VK_SHIFT];
    if (bShift) {
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
    }
    PostMessageW(hTarget, WM_KEYDOWN, vk, 1);
    if (ch != 0) {
        PostMessageW(hTarget, WM_CHAR, ch, 1);
    }
    PostMessageW(hTarget, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
    PumpWindowMessages(hDialog);
    if (bShift) {
        keys[VK_SHIFT] = previousShift;
        SetKeyboardState(keys);
    }
}

void CWin32DialogDriver::RequestClose() {
    SendMessageW(m_backend.Window(), WM_CLOSE, 0, 0);
    PumpWindowMessages(m_backend.Window());
}

// As the system does at log-off: it asks, then tells, and ends the process once the window has
// answered, so nothing after WM_ENDSESSION is pumped here.
bool CWin32DialogDriver::EndSession() {
    HWND hDialog = m_backend.Window();
    if (SendMessageW(hDialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) == FALSE) {
        SendMessageW(hDialog, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
        return false;
    }
    SendMessageW(hDialog, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    return true;
}

bool CWin32DialogDriver::DragSlider(int id, int pos) {
    const CWin32DialogBackend::Control* pControl = m_backend.Find(id);
    if (pControl == nullptr || pControl->kind != ControlKind::Trackbar ||
        !IsWindowEnabled(pControl->hWnd) || !IsWindowVisible(pControl->hWnd)) {
        return false;
    }
    // The thumb moves and the trackbar repaints, sending its custom-draw notifications.
    SendMessageW(pControl->hWnd, TBM_SETPOS, TRUE, pos);
    InvalidateRect(pControl->hWnd, nullptr, TRUE);
    UpdateWindow(pControl->hWnd);
    ProcessEvents();
    return true;
}

void CWin32DialogDriver::ProcessEvents() {
    HWND hDialog = m_backend.Window();
    PumpWindowMessages(hDialog);
    if (hDialog != nullptr) {
        // Pending paints are handled too, as the loop would before waiting.
        RedrawWindow(hDialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpWindowMessages(hDialog);
    }
}

bool CWin32DialogDriver::ProcessEventsUntil(const std::function<bool()>& done, int maxMs) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(0, maxMs));
    while (!done()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        ProcessEvents();
        if (done()) {
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

bool CWin32DialogDriver::TextFits(const CWin32DialogBackend::Control& c) const {
    HWND h = c.hWnd;
    // A single '&' marks a mnemonic and is not drawn; "&&" draws one.
    const std::wstring raw = WideFromUtf8(m_backend.GetItemText(c.id));
    std::wstring text;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == L'&') {
            if (i + 1 >= raw.size() || raw[i + 1] != L'&') {
                continue;
            }
            ++i;
        }
        text.push_back(raw[i]);
    }
    if (text.empty()) {
        return true;
    }
    RECT rcClient{};
    GetClientRect(h, &rcClient);
    HDC hdc = GetDC(h);
    if (hdc == nullptr) {
        return false;
    }
    HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    HTHEME hTheme = GetWindowTheme(h);
    // Where the control draws its text.
    RECT rcText = rcClient;
    bool bIndicatorFits = true;
    switch (c.kind) {
        case ControlKind::DefPushButton:
        case ControlKind::PushButton:
            // Inside the button's frame.
            if (hTheme == nullptr ||
                FAILED(GetThemeBackgroundContentRect(hTheme, hdc, BP_PUSHBUTTON, PBS_NORMAL,
                                                     &rcClient, &rcText))) {
                InflateRect(&rcText, -3, -3);
            }
            break;
        case ControlKind::AutoCheckBox:
        case ControlKind::AutoRadioButton: {
            // The box or circle as the button draws it (the theme's part, else the classic 13 x 13
            // pixels at 96 DPI), then a gap of up to a character before the text.
            const bool bRadio = c.kind == ControlKind::AutoRadioButton;
            SIZE indicator{MulDiv(12, GetDeviceCaps(hdc, LOGPIXELSX), 96) + 1,
                           MulDiv(12, GetDeviceCaps(hdc, LOGPIXELSY), 96) + 1};
            SIZE themed{};
            if (hTheme != nullptr &&
                SUCCEEDED(
                    GetThemePartSize(hTheme, hdc, bRadio ? BP_RADIOBUTTON : BP_CHECKBOX,
                                     bRadio ? int{RBS_UNCHECKEDNORMAL} : int{CBS_UNCHECKEDNORMAL},
                                     nullptr, TS_DRAW, &themed))) {
                // Drawn centred on the text line onto the parent's surface (buttons paint with
                // the parent's clipping), so a box a little taller than the control still shows
                // whole; only the text's own height counts.
                indicator = themed;
            } else {
                // Classic drawing clips to the control: the box must fit its height.
                bIndicatorFits = indicator.cy <= rcClient.bottom - rcClient.top;
            }
            rcText.left += indicator.cx + tm.tmAveCharWidth;
            break;
        }
        case ControlKind::GroupBox:
            // The title sits on the frame line, not inside the box's height.
            tm.tmHeight = 0;
            break;
        case ControlKind::Trackbar:
        case ControlKind::Static:
        case ControlKind::StaticRight:
            break;
    }
    SelectObject(hdc, hOld);
    ReleaseDC(h, hdc);
    return bIndicatorFits && tm.tmHeight <= rcText.bottom - rcText.top &&
           size.cx <= rcText.right - rcText.left;
}

ControlState CWin32DialogDriver::GetState(int id) const {
    ControlState state;
    const CWin32DialogBackend::Control* pControl = m_backend.Find(id);
    if (pControl == nullptr || pControl->hWnd == nullptr) {
        return state;
    }
    HWND h = pControl->hWnd;
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    state.bExists = true;
    state.bVisible = IsWindowVisible(h) != FALSE;
    state.bEnabled = IsWindowEnabled(h) != FALSE;
    state.bChecked = m_backend.GetCheck(id) != 0;
    state.bDefault = pControl->kind != ControlKind::Trackbar &&
                     (pControl->kind == ControlKind::DefPushButton ||
                      pControl->kind == ControlKind::PushButton) &&
                     (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    state.bHasFocus = GetFocus() == h;
    state.bTabStop = (style & WS_TABSTOP) != 0;
    state.bTextFits = TextFits(*pControl);
    RECT rc = m_backend.GetItemRect(id);
    POINT ptScreen{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClientToScreen(m_backend.Window(), &ptScreen);
    state.bMouseTransparent =
        SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y)) == HTTRANSPARENT;
    state.strText = m_backend.GetItemText(id);
    state.rc = rc;
    if (pControl->kind == ControlKind::Trackbar) {
        m_backend.GetSliderRange(id, &state.nSliderMin, &state.nSliderMax);
        state.nSliderPos = m_backend.GetSliderPos(id);
    }
    return state;
}

WindowState CWin32DialogDriver::GetWindowState() const {
    WindowState state;
    HWND h = m_backend.Window();
    if (h == nullptr) {
        return state;
    }
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(h, GWL_EXSTYLE);
    state.bVisible = IsWindowVisible(h) != FALSE;
    state.bTopLevel = GetParent(h) == nullptr && GetWindow(h, GW_OWNER) == nullptr &&
                      ((exStyle & WS_EX_APPWINDOW) != 0 || (style & WS_POPUP) != 0);
    state.bHasTitleBar = (style & WS_CAPTION) == WS_CAPTION;
    // The caption's buttons all come with the system menu.
    const bool bSysMenu = (style & WS_SYSMENU) != 0;
    state.bHasCloseButton = bSysMenu;
    state.bHasMinimizeButton = bSysMenu && (style & WS_MINIMIZEBOX) != 0;
    state.bHasMaximizeButton = bSysMenu && (style & WS_MAXIMIZEBOX) != 0;
    state.bFixedSize = (style & WS_THICKFRAME) == 0;
    state.bHasIcon = SendMessageW(h, WM_GETICON, ICON_BIG, 0) != 0 &&
                     SendMessageW(h, WM_GETICON, ICON_SMALL, 0) != 0;
    const int nLength = GetWindowTextLengthW(h);
    std::wstring caption(static_cast<size_t>(std::max(0, nLength)) + 1, L'\0');
    caption.resize(
        static_cast<size_t>(std::max(0, GetWindowTextW(h, caption.data(), nLength + 1))));
    state.strCaption = Utf8FromWide(caption);
    RECT rc{};
    GetClientRect(h, &rc);
    state.nClientWidth = rc.right - rc.left;
    state.nClientHeight = rc.bottom - rc.top;
    LOGFONTW lf{};
    if (GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof lf, &lf) !=
        0) {
        state.strFontFamily = Utf8FromWide(lf.lfFaceName);
        state.nFontPixelSize = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    }
    HWND hFocus = GetFocus();
    state.nFocusId = hFocus != nullptr && GetParent(hFocus) == h ? GetDlgCtrlID(hFocus) : 0;
    // Tab order: the dialog manager's own walk from the first tab stop round to it again.
    HWND hFirst = GetNextDlgTabItem(h, nullptr, FALSE);
    for (HWND hItem = hFirst; hItem != nullptr;) {
        state.tabOrder.push_back(GetDlgCtrlID(hItem));
        hItem = GetNextDlgTabItem(h, hItem, FALSE);
        if (hItem == hFirst || state.tabOrder.size() > 64) {
            break;
        }
    }
    return state;
}

TipState CWin32DialogDriver::GetTipState() const {
    TipState state;
    HWND hTip = m_backend.m_hTip;
    HWND hDialog = m_backend.Window();
    if (hTip == nullptr || hDialog == nullptr) {
        return state;
    }
    state.bVisible = IsWindowVisible(hTip) != FALSE;
    wchar_t text[256] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hDialog;
    ti.uId = CWin32DialogBackend::kTipToolId;
    ti.lpszText = text;
    SendMessageW(hTip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&ti));
    state.strText = Utf8FromWide(text);
    RECT rc{};
    GetWindowRect(hTip, &rc);
    MapWindowPoints(nullptr, hDialog, reinterpret_cast<POINT*>(&rc), 2);
    state.rc = rc;
    return state;
}

CClientImage CWin32DialogDriver::GrabWindow() const {
    HWND h = m_backend.Window();
    RECT rc{};
    if (h == nullptr || !GetClientRect(h, &rc) || rc.right <= 0 || rc.bottom <= 0) {
        return CClientImage();
    }
    const int nWidth = rc.right;
    const int nHeight = rc.bottom;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = nWidth;
    bmi.bmiHeader.biHeight = -nHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HDC hdcWindow = GetDC(h);
    HDC hdcMem = CreateCompatibleDC(hdcWindow);
    HBITMAP hBitmap = CreateDIBSection(hdcMem, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    CClientImage image;
    if (hBitmap != nullptr && pBits != nullptr) {
        HGDIOBJ hOld = SelectObject(hdcMem, hBitmap);
        // What the window's surface holds of the client area now, controls included.
        const bool bCopied =
            BitBlt(hdcMem, 0, 0, nWidth, nHeight, hdcWindow, 0, 0, SRCCOPY) != FALSE;
        GdiFlush();
        if (bCopied) {
            image = CClientImage(nWidth, nHeight, COLORREF3{0, 0, 0});
        }
        const auto* pSrc = static_cast<const uint32_t*>(pBits);
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const uint32_t p = pSrc[static_cast<size_t>(y) * nWidth + x];
                image.SetPixel(x, y,
                               COLORREF3{static_cast<uint8_t>(p >> 16),
                                         static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
            }
        }
        SelectObject(hdcMem, hOld);
        DeleteObject(hBitmap);
    }
    DeleteDC(hdcMem);
    ReleaseDC(h, hdcWindow);
    return image;
}

RECT CWin32DialogDriver::DialogUnitsToClient(const RECT& du) const {
    RECT rc = du;
    MapDialogRect(m_backend.Window(), &rc);
    return rc;
}
