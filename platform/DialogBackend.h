// What a toolkit provides to the dialog layer: the window behind one dialog, and the toolkit
// itself (start-up, message boxes' home, one window per dialog). Implemented by the backends
// (platform/qt, platform/win32); the layers above speak only to these interfaces.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/DialogTemplate.h"
#include "platform/DrawContext.h"
#include "platform/WinTypes.h"

class CDialog;
class CWinApp;

class CDialogBackend {
public:
    virtual ~CDialogBackend() = default;

    // Sends WM_INITDIALOG to the dialog, centres and shows the window, runs the modal loop
    // until EndModal, hides the window and sends WM_DESTROY. Returns the EndModal result
    // (-1 when the toolkit ended the loop on its own). The window goes with the backend.
    virtual int RunModal() = 0;
    virtual void EndModal(int result) = 0;

    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual std::string GetItemText(int id) const = 0;
    virtual int GetCheck(int id) const = 0;
    virtual void SetCheck(int id, int check) = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    virtual bool IsItemEnabled(int id) const = 0;
    virtual RECT GetItemRect(int id) const = 0;  // client pixels
    virtual void MoveItem(int id, const RECT& rc) = 0;

    virtual void SetSliderRange(int id, int min, int max, bool redraw) = 0;
    virtual void SetSliderPos(int id, int pos, bool redraw) = 0;
    virtual int GetSliderPos(int id) const = 0;
    virtual void GetSliderRange(int id, int* min, int* max) const = 0;

    virtual void SetIcon(HICON icon, bool bigIcon) = 0;
    virtual bool IsIconic() const = 0;
    virtual void ShowMessageBox(std::string_view text, std::string_view caption) = 0;

    // The client area as the frame path draws it; Invalidate asks the window to show rc again.
    virtual CClientImage& ClientImage() = 0;
    virtual void Invalidate(const RECT& rc) = 0;

    // Where another component (the camera library) posts `message` to reach this dialog from
    // any of its threads: opaque, the window handle on Windows and a message port elsewhere.
    // Posts of that message are merged so that at most one waits. Null when none can be had.
    virtual void* FrameReadyTarget(UINT message) = 0;

    // A tip window beside the pointer at client point pt, showing text: over everything, never
    // under the pointer, changing nothing of the dialog's layout. Showing it again moves it
    // and changes its text; HideTip hides it.
    virtual void ShowTip(POINT /*pt*/, std::string_view /*text*/) {}
    virtual void HideTip() {}

    // Sends WM_TIMER (wParam = id) to the dialog every ms milliseconds from the event loop
    // until KillTimer; setting an id again restarts it. False when the window has no timers.
    // The window's title; the template's caption until set.
    virtual void SetTitle(std::string_view /*text*/) {}
    virtual std::string GetTitle() const { return {}; }
    virtual bool SetTimer(UINT_PTR /*id*/, UINT /*ms*/) { return false; }
    virtual void KillTimer(UINT_PTR /*id*/) {}
};

// A toolkit: the executable picks one at start-up and hands it to the application object.
class CPlatform {
public:
    virtual ~CPlatform() = default;

    // Sets the toolkit up for the process, runs app.InitInstance() and returns the exit code.
    virtual int Run(CWinApp& app, int argc, char** argv) = 0;

    // The window behind dlg, built from tmpl; null when none can be made.
    virtual std::unique_ptr<CDialogBackend> CreateDialogBackend(CDialog& dlg,
                                                                const DialogTemplate& tmpl) = 0;

    // The settings key name registered for the application (nothing is written under it).
    virtual void RegisterSettingsKey(std::string_view /*key*/) {}
};

// The toolkit dialogs are made with: the one AfxWinMain runs, or one a test installs. Null
// until one is set.
void AfxSetPlatform(CPlatform* pPlatform);
CPlatform* AfxGetPlatform();
