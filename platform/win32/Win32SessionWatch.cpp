/*
 * Keeps a hidden window on a detached thread, so that the end of the session puts a time limit on
 * the process. WatchSessionEnd starts the thread, and RunSessionWatch creates the window and pumps
 * its messages to SessionWatchProc.
 */
#include "platform/win32/Win32SessionWatch.h"

#include <thread>

#include "platform/ExitWatchdog.h"
#include "platform/WinTypes.h"

namespace {

// The status of a process the session's end had to end without its teardown.
constexpr int kSessionEndStatus = 1;

LRESULT CALLBACK SessionWatchProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // FALSE means the session is not ending after all, so the process must carry on.
            if (wParam != FALSE) {
                EndProcessWithin(kEndBoundMs, kSessionEndStatus, "the session ended");
            }
            return 0;
        default:
            return DefWindowProcW(hWnd, message, wParam, lParam);
    }
}

void RunSessionWatch() {
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &SessionWatchProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"zolvSessionWatch";
    if (RegisterClassW(&wc) == 0) {
        return;
    }
    // Top-level (message-only windows hear no session end), never shown.
    const HWND hWnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, hInstance, nullptr);
    if (hWnd == nullptr) {
        return;
    }
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; testing for more than 0 leaves the
    // loop on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
}

}  // namespace

void WatchSessionEnd() {
    static bool s_bStarted = false;
    if (s_bStarted) {
        return;
    }
    s_bStarted = true;
    std::thread(&RunSessionWatch).detach();
}
