// The test driver of a Win32 dialog backend: acts on the real Windows controls as a user
// would, through the window messages the system itself would send.
#pragma once

#include "platform/win32/Win32DialogBackend.h"
#include "tests/support/DialogDriver.h"

class CWin32DialogDriver final : public CDialogDriver {
public:
    explicit CWin32DialogDriver(CWin32DialogBackend& backend);
    ~CWin32DialogDriver() override;
    CWin32DialogDriver(const CWin32DialogDriver&) = delete;
    CWin32DialogDriver& operator=(const CWin32DialogDriver&) = delete;

    void PostTask(std::function<void()> task) override;
    bool Click(int id) override;
    void LeftPress(POINT ptClient) override;
    void MoveMouse(POINT ptClient) override;
    void MoveMouseAway() override;
    void PressKey(DriverKey key) override;
    void RequestClose() override;
    bool EndSession() override;
    bool DragSlider(int id, int pos) override;
    void ProcessEvents() override;
    bool ProcessEventsUntil(const std::function<bool()>& done, int maxMs) override;
    ControlState GetState(int id) const override;
    WindowState GetWindowState() const override;
    TipState GetTipState() const override;
    CClientImage GrabWindow() const override;
    RECT DialogUnitsToClient(const RECT& du) const override;

private:
    static LRESULT CALLBACK TaskWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Press and release of the left button at a client point of the dialog, delivered to the
    // window under it as the system would (hit test through transparent statics).
    void SendClick(POINT ptClient);
    // Handles events until the system has told the dialog the pointer left it.
    void WaitForMouseLeave();
    bool TextFits(const CWin32DialogBackend::Control& c) const;

    CWin32DialogBackend& m_backend;
    HWND m_hTaskWindow = nullptr;  // a message-only window of the dialog's thread runs tasks
};

// Handles everything waiting on this thread, paints included, as a modal loop would.
void PumpWindowMessages(HWND hDialog);
