// The native Windows dialog behind a CDialog: built at run time from the dialog's template,
// run modally by the dialog manager, showing the client image on WM_PAINT.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogBackend.h"
#include "platform/WinTypes.h"

class CWin32DialogDriver;

class CWin32DialogBackend : public CDialogBackend {
public:
    CWin32DialogBackend(CDialog& dlg, const DialogTemplate& tmpl);
    ~CWin32DialogBackend() override;
    CWin32DialogBackend(const CWin32DialogBackend&) = delete;
    CWin32DialogBackend& operator=(const CWin32DialogBackend&) = delete;

    int RunModal() override;
    void EndModal(int result) override;

    void SetItemText(int id, std::string_view text) override;
    std::string GetItemText(int id) const override;
    int GetCheck(int id) const override;
    void SetCheck(int id, int check) override;
    void EnableItem(int id, bool enable) override;
    bool IsItemEnabled(int id) const override;
    RECT GetItemRect(int id) const override;
    void MoveItem(int id, const RECT& rc) override;

    void SetSliderRange(int id, int min, int max, bool redraw) override;
    void SetSliderPos(int id, int pos, bool redraw) override;
    int GetSliderPos(int id) const override;
    void GetSliderRange(int id, int* min, int* max) const override;

    void SetIcon(HICON icon, bool bigIcon) override;
    bool IsIconic() const override;
    void ShowMessageBox(std::string_view text, std::string_view caption) override;

    CClientImage& ClientImage() override { return m_image; }
    void Invalidate(const RECT& rc) override;
    // The dialog's window handle; posts of message are merged (see OnFrameReadyMessage).
    void* FrameReadyTarget(UINT message) override;
    bool SetTimer(UINT_PTR id, UINT ms) override;
    void KillTimer(UINT_PTR id) override;
    // A tooltip control in tracking mode, placed and filled by the dialog.
    void ShowTip(POINT pt, std::string_view text) override;
    void HideTip() override;
    void SetTitle(std::string_view text) override;
    std::string GetTitle() const override;

    HWND Window() const { return m_hWnd; }

protected:
    // Called once the modal loop runs (the window is shown and will take input), before any
    // input is handled. Backends built on this one for tests act from here.
    virtual void OnModalLoopStarted() {}
    bool HasEnded() const { return m_bEnded; }

private:
    friend class CWin32DialogDriver;

    // The tooltip control's one tool.
    static constexpr UINT_PTR kTipToolId = 1;

    struct Control {
        int id;
        ControlKind kind;
        HWND hWnd;
    };

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The thread's message filter while dialogs run: keys the dialog takes before its controls.
    static LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam);
    // A window's text in UTF-8; empty for none.
    static std::string WindowText(HWND h);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnPaint();
    void OnFrameReadyMessage(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnMouseLeave();
    // The tooltip control, made on first use; false when it cannot be.
    bool MakeTip();
    void PumpWaitingInput();
    LRESULT Dispatch(const Message& msg);
    void CentreOnScreen();
    const Control* Find(int id) const;
    // Whether the control paints its whole rectangle, so the image is not painted there.
    bool HidesWhatLiesUnder(const Control& c) const;
    HWND Item(int id) const;

    CDialog& m_dlg;
    const DialogTemplate& m_template;
    HWND m_hWnd = nullptr;
    std::vector<Control> m_controls;
    CClientImage m_image;
    std::vector<uint32_t> m_paintRows;  // the dirty part of the image as 32-bit pixels
    std::vector<HICON> m_icons;         // loaded here, destroyed with the backend
    HWND m_hTip = nullptr;              // the tooltip control; owned by the dialog's window
    bool m_bTipActive = false;
    std::wstring m_strTip;          // its text: the control keeps a pointer to it
    bool m_bTrackingLeave = false;  // the system reports when the pointer leaves
    UINT m_nFrameMessage = 0;       // 0 until the camera asks for a target
    bool m_bRan = false;
    bool m_bLive = false;        // messages go to the dialog: from WM_INITDIALOG to WM_DESTROY
    bool m_bEnded = false;       // EndModal ran while the loop did
    bool m_bDestroying = false;  // WM_DESTROY has come: the loop is over
    int m_nResult = -1;          // the last EndModal's result
    bool m_bLoopStarted = false;
};
