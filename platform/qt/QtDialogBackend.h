// The Qt Widgets window behind a CDialog: controls built from the template, the modal loop,
// the client image and the frame-ready port.
#pragma once

#include <QIcon>
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogBackend.h"
#include "platform/MergingPort.h"

class QEventLoop;
class QTimer;
class QSocketNotifier;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QStyle;
class QWidget;
class CQtDialogWindow;
class CQtTipWindow;
class CQtDialogDriver;

class CQtDialogBackend : public CDialogBackend {
public:
    CQtDialogBackend(CDialog& dlg, const DialogTemplate& tmpl);
    ~CQtDialogBackend() override;

    // ---- CDialogBackend ----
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
    void* FrameReadyTarget(UINT message) override;
    bool SetTimer(UINT_PTR id, UINT ms) override;
    void KillTimer(UINT_PTR id) override;
    void ShowTip(POINT pt, std::string_view text) override;
    void HideTip() override;
    void SetTitle(std::string_view text) override;
    std::string GetTitle() const override;

    // ---- from the window and its controls ----
    void OnWindowPaint(QPaintEvent* pEvent);
    // Enter and Esc; true when the key was one of them.
    bool OnDialogKey(QKeyEvent* pEvent);
    void OnWindowMousePress(QMouseEvent* pEvent);
    void OnWindowMouseMove(QMouseEvent* pEvent);
    // The pointer left the window, or went onto a control that takes mouse input.
    void OnWindowMouseLeave();
    // The window manager asks the window to close; false keeps it open.
    bool OnCloseRequest();

    // Cancels every dialog that runs, as Exit does: the program is asked to end.
    static void CancelAllForTermination();
    // The display went away and the toolkit is about to end the process: every running dialog
    // gets its WM_DESTROY now (its teardown touches no window), and none later.
    static void TearDownAllForLostDisplay();

protected:
    // Called once the modal loop runs (the window is shown and will take input), before any
    // input is handled. Backends built on this one for tests act from here.
    virtual void OnModalLoopStarted() {}

    // Runs task on the window thread from the event loop, after what is already queued.
    void PostTask(std::function<void()> task);
    bool HasEnded() const { return m_bEnded; }

private:
    // The driver of the test support acts on the window as a user would.
    friend class CQtDialogDriver;

    struct Control {
        int id;
        ControlKind kind;
        bool bTabStop;
        QWidget* pWidget;  // owned by the window
    };

    void BuildControls();
    QWidget* CreateControl(const DialogItemTemplate& item);
    const Control* Find(int id) const;
    QWidget* Widget(int id) const;
    void SendCommand(int id, UINT code);
    // WM_DESTROY to the dialog, once, under the teardown bound; then no frame is delivered.
    void SendDestroy();
    void SendCustomDraw(int id, QWidget* pSlider);
    void SendFrameReady();
    void PressDefaultButton();
    void FocusFirstTabStop();
    void CentreOnScreen();

    CDialog& m_dlg;
    const DialogTemplate& m_template;
    std::unique_ptr<QStyle> m_pButtonStyle;  // outlives the window that uses it
    std::unique_ptr<CQtDialogWindow> m_pWindow;
    std::vector<Control> m_controls;
    CClientImage m_image;
    QImage m_imgPaint;  // the client image's repainted parts as the window's 32-bit pixels
    std::unique_ptr<CMergingPort> m_pPort;  // made for the first message asked for
    int m_nWakeFd = -1;                     // written by the port, read on the window thread
    std::unique_ptr<QSocketNotifier> m_pWakeNotifier;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
    QIcon m_icon;
    CQtTipWindow* m_pTip = nullptr;  // made when first shown; owned by the window
    QEventLoop* m_pLoop = nullptr;
    bool m_bRan = false;
    bool m_bLive = false;  // messages go to the dialog: from WM_INITDIALOG to the loop's end
    bool m_bEnded = false;
    bool m_bDestroyed = false;  // WM_DESTROY has been sent
    int m_nResult = 0;
};
