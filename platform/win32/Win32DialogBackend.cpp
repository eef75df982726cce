#include "platform/win32/Win32DialogBackend.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/ClientImage32.h"
#include "platform/ExitWatchdog.h"
#include "platform/Icon.h"
#include "platform/win32/Win32DialogTemplate.h"
#include "system/WideText_win32.h"

namespace {

// Posted to the dialog from WM_INITDIALOG: its arrival means the modal loop runs.
constexpr UINT kLoopStarted = WM_APP + 1;

// wParam of the frame-ready message the backend posts itself to mark where a drop ends (its
// lParam is the backend's address, which no camera library can know).
constexpr WPARAM kDropMark = 0x7A6F6C76;
// Windows' default limit of posts waiting in one queue.
constexpr int kMaxQueuedPosts = 10000;
// Input handled between two frames; more waits for the next.
constexpr int kMaxInputPerFrame = 256;

// Where the tip goes beside the pointer.
constexpr int kTipOffsetX = 2;
constexpr int kTipOffsetY = 4;
constexpr int kTipGap = 4;

// The dialogs running on this thread, newest last, for the message filter below.
thread_local std::vector<CWin32DialogBackend*> t_running;
thread_local HHOOK t_hKeyFilter = nullptr;

COLORREF3 ToColorRef(COLORREF c) {
    return COLORREF3{GetRValue(c), GetGValue(c), GetBValue(c)};
}

bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::AutoCheckBox || kind == ControlKind::AutoRadioButton;
}

// A mouse message for the dialog: the client position, signed, unpacked from lParam.
Message MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    Message msg;
    msg.message = message;
    msg.x = static_cast<short>(LOWORD(lParam));
    msg.y = static_cast<short>(HIWORD(lParam));
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

// A push button that never becomes the default: the dialog manager hands the default to a
// focused push button that answers DLGC_UNDEFPUSHBUTTON, and Enter then presses that one. Enter
// must press the template's default button wherever the focus is.
LRESULT CALLBACK NeverDefaultButtonProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR idSubclass, DWORD_PTR /*refData*/) {
    if (message == WM_GETDLGCODE) {
        const LRESULT code = DefSubclassProc(hWnd, message, wParam, lParam);
        return code & ~static_cast<LRESULT>(DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON);
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hWnd, &NeverDefaultButtonProc, idSubclass);
    }
    return DefSubclassProc(hWnd, message, wParam, lParam);
}

// A radio button whose tab stop stays as the template has it: Windows makes a radio button a tab
// stop when it is checked, by a click or by the program, which would put the checked button of
// every group into the Tab order.
LRESULT CALLBACK TemplateTabStopRadioProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR idSubclass, DWORD_PTR bTabStop) {
    if (message == BM_SETCHECK) {
        const LRESULT result = DefSubclassProc(hWnd, message, wParam, lParam);
        const LONG style = GetWindowLongW(hWnd, GWL_STYLE);
        const LONG wanted = bTabStop != 0 ? (style | WS_TABSTOP) : (style & ~LONG{WS_TABSTOP});
        if (wanted != style) {
            SetWindowLongW(hWnd, GWL_STYLE, wanted);
        }
        return result;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hWnd, &TemplateTabStopRadioProc, idSubclass);
    }
    return DefSubclassProc(hWnd, message, wParam, lParam);
}

}  // namespace

CWin32DialogBackend::CWin32DialogBackend(CDialog& dlg, const DialogTemplate& tmpl)
    : m_dlg(dlg), m_template(tmpl) {}

CWin32DialogBackend::~CWin32DialogBackend() {
    for (HICON h : m_icons) {
        DestroyIcon(h);
    }
}

// ---- the modal run ------------------------------------------------------------------------

int CWin32DialogBackend::RunModal() {
    if (m_bRan) {
        return -1;
    }
    m_bRan = true;
    const std::vector<DWORD> bytes = BuildDialogTemplateEx(m_template);
    // The dialog's own keys: the dialog manager passes each message through the thread's
    // message filters before it handles it (IsDialogMessage, in the system's modal loop and in
    // ours), so one filter for the thread sees the keys before any control does.
    if (t_running.empty()) {
        t_hKeyFilter = SetWindowsHookExW(WH_MSGFILTER, &CWin32DialogBackend::KeyFilter, nullptr,
                                         GetCurrentThreadId());
    }
    t_running.push_back(this);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                            reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                            &CWin32DialogBackend::DialogProc, reinterpret_cast<LPARAM>(this));
    t_running.erase(std::remove(t_running.begin(), t_running.end(), this), t_running.end());
    if (t_running.empty() && t_hKeyFilter != nullptr) {
        UnhookWindowsHookEx(t_hKeyFilter);
        t_hKeyFilter = nullptr;
    }
    m_hWnd = nullptr;
    m_controls.clear();
    // The dialog manager's own answer is not the dialog's: when the window goes under the loop
    // (the session ends) or a WM_QUIT ends it, it reports 0 or the default button's id.
    return m_bEnded ? m_nResult : -1;
}

void CWin32DialogBackend::EndModal(int result) {
    // Once the loop is over (WM_DESTROY runs) the result is taken; a later end changes nothing.
    if (!m_bLive || m_bDestroying || m_hWnd == nullptr) {
        return;
    }
    m_bEnded = true;
    m_nResult = result;
    ::EndDialog(m_hWnd, result);
}

LRESULT CALLBACK CWin32DialogBackend::KeyFilter(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && pMsg != nullptr && pMsg->message == WM_KEYDOWN &&
        pMsg->hwnd != nullptr) {
        // The running dialog the key's window belongs to (a message box is none of them).
        const HWND hRoot = GetAncestor(pMsg->hwnd, GA_ROOT);
        for (CWin32DialogBackend* pBackend : t_running) {
            if (pBackend->m_hWnd == hRoot && pBackend->m_bLive && !pBackend->m_bEnded) {
                Message msg;
                msg.message = WM_KEYDOWN;
                msg.wParam = pMsg->wParam;
                msg.lParam = pMsg->lParam;
                if (pBackend->m_dlg.PreTranslateMessage(msg)) {
                    return 1;
                }
                break;
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INT_PTR CALLBACK CWin32DialogBackend::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    auto* pSelf = reinterpret_cast<CWin32DialogBackend*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (message == WM_INITDIALOG) {
        pSelf = reinterpret_cast<CWin32DialogBackend*>(lParam);
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        pSelf->m_hWnd = hWnd;
    }
    if (pSelf == nullptr) {
        return FALSE;
    }
    return pSelf->OnMessage(message, wParam, lParam);
}

LRESULT CWin32DialogBackend::Dispatch(const Message& msg) {
    return m_bLive ? m_dlg.Dispatch(msg) : 0;
}

INT_PTR CWin32DialogBackend::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_nFrameMessage != 0 && message == m_nFrameMessage) {
        OnFrameReadyMessage(wParam, lParam);
        return TRUE;
    }
    switch (message) {
        case WM_INITDIALOG: {
            OnInitDialog();
            Message msg;
            msg.message = WM_INITDIALOG;
            const LRESULT focus = Dispatch(msg);
            if (!m_bEnded) {
                CentreOnScreen();
                PostMessageW(m_hWnd, kLoopStarted, 0, 0);
            }
            // Nonzero: the dialog manager gives the first tab stop the focus.
            return focus != 0 ? TRUE : FALSE;
        }
        case kLoopStarted:
            if (!m_bLoopStarted && !m_bEnded) {
                m_bLoopStarted = true;
                // The dialog manager shows the window only once the queue first runs dry, which a
                // camera posting from InitZolvCam on may never let happen.
                ShowWindow(m_hWnd, SW_SHOWNORMAL);
                UpdateWindow(m_hWnd);
                OnModalLoopStarted();
            }
            return TRUE;
        case WM_COMMAND: {
            Message msg;
            msg.message = WM_COMMAND;
            msg.nId = LOWORD(wParam);
            msg.nCode = HIWORD(wParam);
            msg.wParam = wParam;
            msg.lParam = lParam;
            Dispatch(msg);
            return TRUE;
        }
        case WM_NOTIFY: {
            auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
            if (pHeader == nullptr) {
                return FALSE;
            }
            Message msg;
            msg.message = WM_NOTIFY;
            msg.nId = static_cast<int>(pHeader->idFrom);
            msg.nCode = pHeader->code;
            msg.wParam = wParam;
            msg.lParam = lParam;
            msg.pNotify = pHeader;
            const LRESULT result = Dispatch(msg);
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, lParam);
            return TRUE;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return TRUE;
        case WM_LBUTTONDOWN:
            Dispatch(MouseMessage(WM_LBUTTONDOWN, wParam, lParam));
            return TRUE;
        case WM_CTLCOLORSTATIC: {
            // An empty static text stays see-through (see HidesWhatLiesUnder).
            HWND hControl = reinterpret_cast<HWND>(lParam);
            const Control* pControl = Find(GetDlgCtrlID(hControl));
            if (pControl != nullptr && pControl->hWnd == hControl &&
                !HidesWhatLiesUnder(*pControl)) {
                SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
            }
            return FALSE;
        }
        case WM_ERASEBKGND:
            // WM_PAINT covers the whole client area from the image; erasing first would flicker.
            return TRUE;
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_QUERYDRAGICON: {
            Message msg;
            msg.message = WM_QUERYDRAGICON;
            return static_cast<INT_PTR>(Dispatch(msg));
        }
        case WM_TIMER: {
            Message msg;
            msg.message = WM_TIMER;
            msg.wParam = wParam;
            msg.lParam = lParam;
            Dispatch(msg);
            return TRUE;
        }
        case WM_ENDSESSION:
            // The session ends and the process with it once this returns: end the dialog the
            // way Exit does, and tear it down now rather than after the modal loop.
            if (wParam != FALSE && m_bLive) {
                // The session waits for this answer: the teardown gets a bound, as after a
                // signal on Linux. (A window thread stuck in a library call before this comes
                // cannot answer at all; the session ends such a program as a hung one.)
                const CBoundedTeardown bound(kEndBoundMs, "the session ended");
                Message cancel;
                cancel.message = WM_COMMAND;
                cancel.nId = IDCANCEL;
                cancel.nCode = BN_CLICKED;
                cancel.wParam = MAKEWPARAM(IDCANCEL, BN_CLICKED);
                Dispatch(cancel);
                DestroyWindow(m_hWnd);
            }
            return TRUE;
        case WM_DESTROY: {
            m_bDestroying = true;
            // The tooltip is an owned window: it goes with the dialog.
            m_hTip = nullptr;
            m_bTipActive = false;
            m_bTrackingLeave = false;
            // The window is gone: its teardown (the camera's stop and exit among it) may not
            // keep a process with no window alive.
            const CBoundedTeardown bound;
            Message msg;
            msg.message = WM_DESTROY;
            Dispatch(msg);
            m_bLive = false;
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void CWin32DialogBackend::OnInitDialog() {
    m_bLive = true;
    RECT rcClient{};
    GetClientRect(m_hWnd, &rcClient);
    m_image = CClientImage(rcClient.right - rcClient.left, rcClient.bottom - rcClient.top,
                           ToColorRef(GetSysColor(COLOR_BTNFACE)));
    m_controls.clear();
    for (const DialogItemTemplate& item : m_template.items) {
        if (item.id == kUnaddressedItemId) {
            continue;
        }
        HWND hControl = GetDlgItem(m_hWnd, item.id);
        m_controls.push_back(Control{item.id, item.kind, hControl});
        if (hControl == nullptr) {
            continue;
        }
        if (item.kind == ControlKind::PushButton) {
            SetWindowSubclass(hControl, &NeverDefaultButtonProc, 0, 0);
        } else if (item.kind == ControlKind::AutoRadioButton) {
            SetWindowSubclass(hControl, &TemplateTabStopRadioProc, 0, item.bTabStop ? 1 : 0);
        }
    }
}

void CWin32DialogBackend::CentreOnScreen() {
    RECT rcWork{};
    RECT rcWindow{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0) ||
        !GetWindowRect(m_hWnd, &rcWindow)) {
        return;
    }
    const int nWidth = rcWindow.right - rcWindow.left;
    const int nHeight = rcWindow.bottom - rcWindow.top;
    const int x = rcWork.left + (rcWork.right - rcWork.left - nWidth) / 2;
    const int y = rcWork.top + (rcWork.bottom - rcWork.top - nHeight) / 2;
    SetWindowPos(m_hWnd, nullptr, std::max<int>(x, rcWork.left), std::max<int>(y, rcWork.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows queues every post, so a camera faster than the window thread would pile frames up
// and delay input and painting without bound. Every further frame-ready message already
// waiting is dropped: at most one frame is handled per burst. The frame handled next is read
// after the drop, so it covers every post dropped.
//
// "Already waiting" is marked by a post of our own, which queues behind every post made before
// it: the drop ends there. A camera posting as fast as posts can be removed would otherwise keep
// it going for ever (message times cannot tell: their clock and GetTickCount's may disagree).
void CWin32DialogBackend::OnFrameReadyMessage(WPARAM wParam, LPARAM lParam) {
    const LPARAM mark = reinterpret_cast<LPARAM>(this);
    if (wParam == kDropMark && lParam == mark) {
        return;  // the end of a drop that stopped early
    }
    if (PostMessageW(m_hWnd, m_nFrameMessage, kDropMark, mark)) {
        MSG pending;
        while (PeekMessageW(&pending, m_hWnd, m_nFrameMessage, m_nFrameMessage, PM_REMOVE)) {
            if (pending.wParam == kDropMark && pending.lParam == mark) {
                break;
            }
        }
    } else {
        // The queue is full (10000 posts by default): drop at most that many.
        MSG pending;
        for (int n = 0; n < kMaxQueuedPosts &&
                        PeekMessageW(&pending, m_hWnd, m_nFrameMessage, m_nFrameMessage, PM_REMOVE);
             ++n) {
        }
    }
    Message msg;
    msg.message = m_nFrameMessage;
    Dispatch(msg);
    // The system hands out posted messages before input and paints, so a camera posting as fast
    // as frames are handled would freeze the window: the frame is shown now, and what the user
    // did meanwhile is let through.
    if (m_bLive && !m_bEnded) {
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpWaitingInput();
    }
}

// Input already waiting, handled as the modal loop would (keys through the dialog manager); the
// rest waits for the next frame or the loop.
void CWin32DialogBackend::PumpWaitingInput() {
    MSG input;
    for (int n = 0; n < kMaxInputPerFrame && m_bLive && !m_bEnded &&
                    PeekMessageW(&input, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT);
         ++n) {
        if (!IsDialogMessageW(m_hWnd, &input)) {
            TranslateMessage(&input);
            DispatchMessageW(&input);
        }
    }
}

void CWin32DialogBackend::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    // The system says once when the pointer leaves the client area or goes onto a control;
    // asked for again with the next move.
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        // Granted only while the pointer is over the window, whatever the call returns: asked
        // whether it was, so that a refusal is asked again with the next move.
        TRACKMOUSEEVENT query{};
        query.cbSize = sizeof query;
        query.dwFlags = TME_QUERY;
        m_bTrackingLeave = TrackMouseEvent(&query) != FALSE && query.hwndTrack == m_hWnd &&
                           (query.dwFlags & TME_LEAVE) != 0;
    }
    Dispatch(MouseMessage(WM_MOUSEMOVE, wParam, lParam));
}

void CWin32DialogBackend::OnMouseLeave() {
    m_bTrackingLeave = false;
    Message msg;
    msg.message = WM_MOUSELEAVE;
    Dispatch(msg);
}

bool CWin32DialogBackend::MakeTip() {
    if (m_hTip != nullptr) {
        return true;
    }
    if (m_hWnd == nullptr || m_bDestroying) {
        return false;
    }
    m_hTip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TRANSPARENT, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (m_hTip == nullptr) {
        return false;
    }
    // One tool: the whole dialog, its tip placed by us (tracking, at absolute positions) and
    // see-through for the mouse.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    ti.hwnd = m_hWnd;
    ti.uId = kTipToolId;
    m_strTip.assign(1, L' ');
    ti.lpszText = m_strTip.data();
    if (SendMessageW(m_hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) == FALSE) {
        DestroyWindow(m_hTip);
        m_hTip = nullptr;
        return false;
    }
    return true;
}

void CWin32DialogBackend::ShowTip(POINT pt, std::string_view text) {
    if (!MakeTip()) {
        return;
    }
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = kTipToolId;
    const std::wstring wide = WideFromUtf8(text);
    if (wide != m_strTip) {
        m_strTip = wide;
        ti.lpszText = m_strTip.data();
        SendMessageW(m_hTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    // Below and right of the pointer, clear of the arrow's image; to its left or above it where
    // the tip would leave the pointer's monitor.
    POINT ptScreen = pt;
    ClientToScreen(m_hWnd, &ptScreen);
    const LRESULT size = SendMessageW(m_hTip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&ti));
    const int cx = LOWORD(size);
    const int cy = HIWORD(size);
    int x = ptScreen.x + kTipOffsetX;
    int y = ptScreen.y + GetSystemMetrics(SM_CYCURSOR) / 2 + kTipOffsetY;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromPoint(ptScreen, MONITOR_DEFAULTTONEAREST), &mi)) {
        if (x + cx > mi.rcWork.right) {
            x = ptScreen.x - kTipGap - cx;
        }
        if (y + cy > mi.rcWork.bottom) {
            y = ptScreen.y - kTipGap - cy;
        }
    }
    SendMessageW(m_hTip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
    if (!m_bTipActive) {
        SendMessageW(m_hTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
        m_bTipActive = true;
    }
}

void CWin32DialogBackend::HideTip() {
    if (m_hTip == nullptr || !m_bTipActive) {
        return;
    }
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = kTipToolId;
    SendMessageW(m_hTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    m_bTipActive = false;
}

bool CWin32DialogBackend::SetTimer(UINT_PTR id, UINT ms) {
    // The system's own timer of the window: WM_TIMER, routed to the dialog like any message.
    return m_hWnd != nullptr && ::SetTimer(m_hWnd, id, ms, nullptr) != 0;
}

void CWin32DialogBackend::KillTimer(UINT_PTR id) {
    if (m_hWnd != nullptr) {
        ::KillTimer(m_hWnd, id);
    }
}

void* CWin32DialogBackend::FrameReadyTarget(UINT message) {
    if (m_hWnd == nullptr || message < WM_USER) {
        return nullptr;
    }
    // One message per window: it is the one merged and routed as the frame-ready message.
    if (m_nFrameMessage != 0 && m_nFrameMessage != message) {
        return nullptr;
    }
    m_nFrameMessage = message;
    return m_hWnd;
}

// The image is kept 3 bytes a pixel with no row padding; a 24-bit DIB wants rows padded to 4
// bytes, so the dirty rectangle goes out as 32-bit pixels, and only that rectangle.
void CWin32DialogBackend::OnPaint() {
    Message msg;
    msg.message = WM_PAINT;
    Dispatch(msg);

    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (hdc == nullptr) {
        return;
    }
    // The controls paint themselves and may have done so already: the image must not cover
    // them. Group boxes are only a frame around what lies inside, the view among it, and a
    // static text without text draws nothing, so what lies under those stays visible.
    for (const Control& c : m_controls) {
        RECT rc{};
        if (!HidesWhatLiesUnder(c) || !IsWindowVisible(c.hWnd) || !GetWindowRect(c.hWnd, &rc)) {
            continue;
        }
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        ExcludeClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    }
    const RECT rc = ClipToImage(m_image, ps.rcPaint);
    const LONG nWidth = rc.right - rc.left;
    const LONG nHeight = rc.bottom - rc.top;
    if (nWidth > 0 && nHeight > 0) {
        m_paintRows.resize(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight));
        CopyAs32(m_image, rc, 0, m_paintRows.data(), static_cast<size_t>(nWidth));
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = nWidth;
        bmi.bmiHeader.biHeight = -nHeight;  // top-down rows
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(hdc, rc.left, rc.top, static_cast<DWORD>(nWidth),
                          static_cast<DWORD>(nHeight), 0, 0, 0, static_cast<UINT>(nHeight),
                          m_paintRows.data(), &bmi, DIB_RGB_COLORS);
    }
    EndPaint(m_hWnd, &ps);
}

void CWin32DialogBackend::Invalidate(const RECT& rc) {
    if (m_hWnd == nullptr || rc.right <= rc.left || rc.bottom <= rc.top) {
        return;
    }
    InvalidateRect(m_hWnd, &rc, FALSE);
}

// ---- controls by id -----------------------------------------------------------------------

const CWin32DialogBackend::Control* CWin32DialogBackend::Find(int id) const {
    if (id == kUnaddressedItemId) {
        return nullptr;
    }
    for (const Control& c : m_controls) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

bool CWin32DialogBackend::HidesWhatLiesUnder(const Control& c) const {
    if (c.kind == ControlKind::GroupBox) {
        return false;
    }
    const bool bStatic = c.kind == ControlKind::Static || c.kind == ControlKind::StaticRight;
    return !bStatic || GetWindowTextLengthW(c.hWnd) > 0;
}

HWND CWin32DialogBackend::Item(int id) const {
    const Control* pControl = Find(id);
    return pControl != nullptr ? pControl->hWnd : nullptr;
}

void CWin32DialogBackend::SetItemText(int id, std::string_view text) {
    if (HWND h = Item(id)) {
        SetWindowTextW(h, WideFromUtf8(text).c_str());
    }
}

void CWin32DialogBackend::SetTitle(std::string_view text) {
    if (m_hWnd != nullptr) {
        SetWindowTextW(m_hWnd, WideFromUtf8(text).c_str());
    }
}

std::string CWin32DialogBackend::GetTitle() const {
    return WindowText(m_hWnd);
}

std::string CWin32DialogBackend::GetItemText(int id) const {
    return WindowText(Item(id));
}

std::string CWin32DialogBackend::WindowText(HWND h) {
    if (h == nullptr) {
        return {};
    }
    const int n = GetWindowTextLengthW(h);
    if (n <= 0) {
        return {};
    }
    std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(h, wide.data(), n + 1);
    wide.resize(static_cast<size_t>(std::max(0, got)));
    return Utf8FromWide(wide);
}

int CWin32DialogBackend::GetCheck(int id) const {
    const Control* pControl = Find(id);
    if (pControl == nullptr || !IsButtonKind(pControl->kind)) {
        return 0;
    }
    return SendMessageW(pControl->hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CWin32DialogBackend::SetCheck(int id, int check) {
    const Control* pControl = Find(id);
    if (pControl == nullptr || !IsButtonKind(pControl->kind)) {
        return;
    }
    if (pControl->kind == ControlKind::AutoRadioButton && check != 0) {
        // Checking a radio button clears the others of its group, as a click would: the group
        // as the dialog manager sees it, from the last WS_GROUP control up to the next one
        // (texts never addressed included), disabled members too.
        HWND hFirst = pControl->hWnd;
        while ((GetWindowLongW(hFirst, GWL_STYLE) & WS_GROUP) == 0) {
            HWND hPrev = GetWindow(hFirst, GW_HWNDPREV);
            if (hPrev == nullptr) {
                break;
            }
            hFirst = hPrev;
        }
        for (HWND h = hFirst; h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h != hFirst && (GetWindowLongW(h, GWL_STYLE) & WS_GROUP) != 0) {
                break;
            }
            const Control* pOther = Find(GetDlgCtrlID(h));
            if (h != pControl->hWnd && pOther != nullptr && pOther->hWnd == h &&
                pOther->kind == ControlKind::AutoRadioButton) {
                SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }
    SendMessageW(pControl->hWnd, BM_SETCHECK, check != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CWin32DialogBackend::EnableItem(int id, bool enable) {
    if (HWND h = Item(id)) {
        EnableWindow(h, enable ? TRUE : FALSE);
    }
}

bool CWin32DialogBackend::IsItemEnabled(int id) const {
    HWND h = Item(id);
    return h != nullptr && IsWindowEnabled(h) != FALSE;
}

RECT CWin32DialogBackend::GetItemRect(int id) const {
    HWND h = Item(id);
    RECT rc{0, 0, 0, 0};
    if (h == nullptr || !GetWindowRect(h, &rc)) {
        return RECT{0, 0, 0, 0};
    }
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

void CWin32DialogBackend::MoveItem(int id, const RECT& rc) {
    if (HWND h = Item(id)) {
        // Sizes computed in 64 bits so that extreme coordinates cannot overflow.
        const int64_t nWidth = std::clamp<int64_t>(int64_t{rc.right} - rc.left, 0, 0x7FFF);
        const int64_t nHeight = std::clamp<int64_t>(int64_t{rc.bottom} - rc.top, 0, 0x7FFF);
        MoveWindow(h, rc.left, rc.top, static_cast<int>(nWidth), static_cast<int>(nHeight), TRUE);
    }
}

// ---- trackbar -----------------------------------------------------------------------------

void CWin32DialogBackend::SetSliderRange(int id, int min, int max, bool redraw) {
    if (HWND h = Item(id)) {
        SendMessageW(h, TBM_SETRANGEMIN, FALSE, min);
        SendMessageW(h, TBM_SETRANGEMAX, redraw ? TRUE : FALSE, std::max(min, max));
    }
}

void CWin32DialogBackend::SetSliderPos(int id, int pos, bool redraw) {
    if (HWND h = Item(id)) {
        SendMessageW(h, TBM_SETPOS, redraw ? TRUE : FALSE, pos);
    }
}

int CWin32DialogBackend::GetSliderPos(int id) const {
    HWND h = Item(id);
    return h != nullptr ? static_cast<int>(SendMessageW(h, TBM_GETPOS, 0, 0)) : 0;
}

void CWin32DialogBackend::GetSliderRange(int id, int* min, int* max) const {
    HWND h = Item(id);
    if (min != nullptr) {
        *min = h != nullptr ? static_cast<int>(SendMessageW(h, TBM_GETRANGEMIN, 0, 0)) : 0;
    }
    if (max != nullptr) {
        *max = h != nullptr ? static_cast<int>(SendMessageW(h, TBM_GETRANGEMAX, 0, 0)) : 0;
    }
}

// ---- window -------------------------------------------------------------------------------

void CWin32DialogBackend::SetIcon(HICON icon, bool bigIcon) {
    if (m_hWnd == nullptr) {
        return;
    }
    const int id = ResourceIdOfIcon(icon);
    HICON hLoaded = icon;
    if (id != 0) {
        const int cx = GetSystemMetrics(bigIcon ? SM_CXICON : SM_CXSMICON);
        const int cy = GetSystemMetrics(bigIcon ? SM_CYICON : SM_CYSMICON);
        hLoaded = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                                IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
        if (hLoaded == nullptr) {
            return;
        }
        m_icons.push_back(hLoaded);
    }
    SendMessageW(m_hWnd, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(hLoaded));
}

bool CWin32DialogBackend::IsIconic() const {
    return m_hWnd != nullptr && ::IsIconic(m_hWnd) != FALSE;
}

void CWin32DialogBackend::ShowMessageBox(std::string_view text, std::string_view caption) {
    // Owned by the dialog once it is on screen, so it stays in front of it.
    HWND hOwner = m_hWnd != nullptr && IsWindowVisible(m_hWnd) ? m_hWnd : nullptr;
    MessageBoxW(hOwner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}
