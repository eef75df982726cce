// Acting as a user on a running modal dialog, for tests that must not include the toolkit.
//
//   int result = RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
//       drv.Click(IDC_SHOW_RAW);                       // real press + release on the control
//       EXPECT_EQ(drv.GetState(IDC_SHOW_RAW).bChecked, true);
//       drv.PressKey(DriverKey::Escape);               // ends the dialog through IDCANCEL
//   });
//
// Every call runs on the window thread: inside the script, inside a task, or inside a handler.
// Input goes through the toolkit's normal event path (hit testing, focus, enabled state), so
// what a user could not do (click a disabled control, click a static text) has no effect here
// either.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/WinTypes.h"

enum class DriverKey {
    Enter,
    Escape,
    Tab,
    BackTab,
    Space,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown
};

// What a user would see of one control.
struct ControlState {
    bool bExists = false;  // false for unknown ids; every other field is then default
    bool bVisible = false;
    bool bEnabled = false;
    bool bChecked = false;   // check boxes and radio buttons
    bool bDefault = false;   // the default push button
    bool bHasFocus = false;  // the window's focus is on this control
    bool bTabStop = false;   // Tab can reach it
    bool bTextFits = false;  // text (and check box / radio indicator) drawn whole, not clipped
    bool bMouseTransparent = false;  // clicks fall through to what lies beneath
    std::string strText;
    RECT rc{0, 0, 0, 0};                                 // client pixels
    int nSliderMin = 0, nSliderMax = 0, nSliderPos = 0;  // trackbars
};

// The tip beside the pointer (CDialog::ShowTip) as a user sees it.
struct TipState {
    bool bVisible = false;
    std::string strText;
    RECT rc{0, 0, 0, 0};  // client pixels of the dialog
};

struct WindowState {
    bool bVisible = false;
    bool bTopLevel = false;  // no parent window: its own taskbar entry
    bool bHasTitleBar = false;
    bool bHasCloseButton = false;
    bool bHasMinimizeButton = false;
    bool bHasMaximizeButton = false;
    bool bFixedSize = false;
    bool bHasIcon = false;
    std::string strCaption;
    int nClientWidth = 0, nClientHeight = 0;
    std::string strFontFamily;
    int nFontPixelSize = 0;
    int nFocusId = 0;           // id of the control with the focus, 0 when none has it
    std::vector<int> tabOrder;  // ids Tab visits, from the first tab stop on
};

class CDialogDriver {
public:
    virtual ~CDialogDriver() = default;

    // Runs task on the window thread from the event loop, after what is already queued.
    virtual void PostTask(std::function<void()> task) = 0;

    // Left press and release at the centre of the control. False when the control does not
    // exist, is hidden, or something else lies on top of its centre.
    virtual bool Click(int id) = 0;
    // Left press (and release) at a client point, hit-tested like a real click.
    virtual void LeftPress(POINT ptClient) = 0;
    // Moves the pointer to a client point with no button held; the move goes to whatever lies
    // there, hit-tested like a click.
    virtual void MoveMouse(POINT ptClient) = 0;
    // Moves the pointer off the window, and handles events until the window has heard of it.
    virtual void MoveMouseAway() = 0;
    // The key goes to the focused control (or the window), as typed.
    virtual void PressKey(DriverKey key) = 0;
    // The window manager's close request (title-bar button, Alt+F4).
    virtual void RequestClose() = 0;
    // The system's session ends (log off, shut down) and asks every window to end at once.
    // False where the toolkit has no such message (on Linux the session manager's SIGTERM
    // stands for it, tested end to end).
    virtual bool EndSession() = 0;
    // Drags the trackbar's thumb to pos; it repaints, as during a real drag. False when id is
    // no enabled trackbar.
    virtual bool DragSlider(int id, int pos) = 0;

    // Handles everything waiting, paints included.
    virtual void ProcessEvents() = 0;
    // Handles events until done() holds; false if it did not within maxMs (a safety bound so
    // a broken test cannot hang, not a timing expectation).
    virtual bool ProcessEventsUntil(const std::function<bool()>& done, int maxMs) = 0;

    virtual ControlState GetState(int id) const = 0;
    virtual WindowState GetWindowState() const = 0;
    virtual TipState GetTipState() const = 0;
    // What the window shows now, controls included, as client pixels.
    virtual CClientImage GrabWindow() const = 0;
    // A rectangle in dialog units as client pixels, converted the way the running dialog
    // converts its template (the base units come from its font).
    virtual RECT DialogUnitsToClient(const RECT& du) const = 0;
};

// Result of RunModalWithDriver when the script left the dialog open and the driver ended it.
inline constexpr int kDriverEndedDialog = -2;

// Runs dlg modally; once its modal loop runs, calls script on the window thread. When the
// script returns with the dialog still open, the dialog is ended with kDriverEndedDialog
// (WM_DESTROY still runs). Returns what DoModal returns.
int RunModalWithDriver(CDialog& dlg, std::function<void(CDialogDriver&)> script);

// Handles what is waiting on the calling (window) thread outside any dialog, e.g. to show that
// nothing is delivered to a dialog that is gone. Does nothing when there is no toolkit yet.
void ProcessPendingEvents();

// The driver of dlg while its modal loop runs on the test platform; null otherwise.
CDialogDriver* DriverOf(const CDialog& dlg);

// Message boxes of dialogs on the test platform go to the installed hook, which receives
// (caption, text), instead of being shown; with no hook installed they are shown.
using MessageBoxHook = void (*)(std::string_view caption, std::string_view text);
void SetMessageBoxHook(MessageBoxHook hook);
