// Modal dialog base: controls addressed by id, a static message table in each dialog class,
// message boxes, the client-area drawing image and the frame-ready target.
// Toolkit-free; the window itself lives in a backend (platform/qt, platform/win32).
#pragma once

#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "platform/DialogBackend.h"
#include "platform/DialogItems.h"
#include "platform/DialogTemplate.h"
#include "platform/DrawContext.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"

class CDialog;

// ---- static message table ---------------------------------------------------------------
struct MessageMapEntry {
    UINT message;  // WM_*
    int nId;       // control id for WM_COMMAND / WM_NOTIFY, else 0
    UINT nCode;    // notification code for WM_COMMAND / WM_NOTIFY, else 0
    LRESULT (*pfn)(CDialog& dlg, const Message& msg);
};

struct MessageMap {
    const MessageMap* pBase;  // searched when no entry of this class matches
    const MessageMapEntry* pEntries;
    int nEntries;
};

#define DECLARE_MESSAGE_MAP() \
protected:                    \
    const MessageMap* GetMessageMap() const override;

// Defines the table out of line, where handlers may be private members of the class.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const MessageMap* theClass::GetMessageMap() const { \
        using ThisClass = theClass;                     \
        using TheBaseClass = baseClass;                 \
        static const MessageMapEntry s_entries[] = {
#define END_MESSAGE_MAP()                                                         \
    { 0, 0, 0, nullptr }                                                          \
    }                                                                             \
    ;                                                                             \
    static const MessageMap s_map{this->TheBaseClass::GetMessageMap(), s_entries, \
                                  static_cast<int>(std::size(s_entries)) - 1};    \
    return &s_map;                                                                \
    }

// LRESULT OnXxx(WPARAM, LPARAM)
#define ON_MESSAGE(msg, fn)                                        \
    {msg, 0, 0, [](CDialog& d, const Message& m) -> LRESULT {      \
         return static_cast<ThisClass&>(d).fn(m.wParam, m.lParam); \
     }},
// void OnXxx()
#define ON_BN_CLICKED(id, fn)                                                \
    {WM_COMMAND, id, BN_CLICKED, [](CDialog& d, const Message&) -> LRESULT { \
         static_cast<ThisClass&>(d).fn();                                    \
         return 0;                                                           \
     }},
// void OnXxx(NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY(code, id, fn)                                         \
    {WM_NOTIFY, id, code, [](CDialog& d, const Message& m) -> LRESULT { \
         LRESULT result = 0;                                            \
         static_cast<ThisClass&>(d).fn(m.pNotify, &result);             \
         return result;                                                 \
     }},
// void OnPaint()
#define ON_WM_PAINT()                                            \
    {WM_PAINT, 0, 0, [](CDialog& d, const Message&) -> LRESULT { \
         static_cast<ThisClass&>(d).OnPaint();                   \
         return 0;                                               \
     }},
// void OnDestroy()
#define ON_WM_DESTROY()                                            \
    {WM_DESTROY, 0, 0, [](CDialog& d, const Message&) -> LRESULT { \
         static_cast<ThisClass&>(d).OnDestroy();                   \
         return 0;                                                 \
     }},
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER()                                                         \
    {WM_TIMER, 0, 0, [](CDialog& d, const Message& m) -> LRESULT {            \
         static_cast<ThisClass&>(d).OnTimer(static_cast<UINT_PTR>(m.wParam)); \
         return 0;                                                            \
     }},
// HICON OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                            \
    {WM_QUERYDRAGICON, 0, 0, [](CDialog& d, const Message&) -> LRESULT {                 \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass&>(d).OnQueryDragIcon()); \
     }},
// void OnLButtonDown(unsigned flags, POINT point)
#define ON_WM_LBUTTONDOWN()                                                        \
    {WM_LBUTTONDOWN, 0, 0, [](CDialog& d, const Message& m) -> LRESULT {           \
         static_cast<ThisClass&>(d).OnLButtonDown(static_cast<unsigned>(m.wParam), \
                                                  POINT{m.x, m.y});                \
         return 0;                                                                 \
     }},

// void OnMouseMove(unsigned flags, POINT point): the pointer moved over the dialog itself (not
// over a control that takes mouse input)
#define ON_WM_MOUSEMOVE()                                                                          \
    {WM_MOUSEMOVE, 0, 0, [](CDialog& d, const Message& m) -> LRESULT {                             \
         static_cast<ThisClass&>(d).OnMouseMove(static_cast<unsigned>(m.wParam), POINT{m.x, m.y}); \
         return 0;                                                                                 \
     }},
// void OnMouseLeave(): the pointer left the dialog or went onto one of its controls
#define ON_WM_MOUSELEAVE()                                            \
    {WM_MOUSELEAVE, 0, 0, [](CDialog& d, const Message&) -> LRESULT { \
         static_cast<ThisClass&>(d).OnMouseLeave();                   \
         return 0;                                                    \
     }},

// The executable's file name without its extension: the caption of every message box.
std::string AppName();

// ---- the dialog base ---------------------------------------------------------------------
class CDialog : public CDialogItems {
public:
    explicit CDialog(const DialogTemplate& tmpl);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window with the current platform (AfxGetPlatform), sends WM_INITDIALOG, runs
    // the modal loop until EndDialog, then sends WM_DESTROY and destroys the window. Returns
    // the EndDialog result, or -1 when no window could be created or the dialog already runs.
    int DoModal();
    void EndDialog(int result);

    // Routes msg through the message tables (most derived first); 0 when nothing handles it.
    // The backend calls this for every message, including WM_INITDIALOG.
    LRESULT Dispatch(const Message& msg);

    // ---- controls by id (CDialogItems and friends) ----
    void SetDlgItemText(int id, std::string_view text) override;
    void SetDlgItemInt(int id, int value) override;  // signed decimal
    int IsDlgButtonChecked(int id) const override;
    std::string GetDlgItemText(int id) const;
    // The window's title (the template's caption until set); empty without a window.
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    void CheckDlgButton(int id, int check);
    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    RECT GetDlgItemRect(int id) const;  // client pixels
    void MoveDlgItem(int id, const RECT& rc);
    void SetSliderRange(int id, int min, int max, bool redraw);
    void SetSliderPos(int id, int pos, bool redraw);
    int GetSliderPos(int id) const;
    void GetSliderRange(int id, int* min, int* max) const;

    void SetIcon(HICON icon, bool bigIcon);
    bool IsIconic() const;
    // OK button, exclamation icon, AppName() as caption.
    void MessageBox(std::string_view text);

    CClientImage& ClientImage();
    void Invalidate(const RECT& rc);
    // A tip beside the pointer at client point pt; see CDialogBackend::ShowTip.
    void ShowTip(POINT pt, std::string_view text);
    void HideTip();
    // Handed to the camera library in place of a window; see CDialogBackend::FrameReadyTarget.
    void* GetFrameReadyTarget(UINT message);

    // A timer of the window: WM_TIMER with wParam = id every ms milliseconds on the window
    // thread until KillTimer. False without a window.
    bool SetTimer(UINT_PTR id, UINT ms);
    void KillTimer(UINT_PTR id);

    // Null before DoModal has created the window and after it returned.
    CDialogBackend* Backend() const { return m_pBackend.get(); }

    // A key pressed while the dialog is active (msg: WM_KEYDOWN, wParam the virtual key: VK_SPACE,
    // VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT), before the control
    // with the focus and the dialog's own keys (Tab, Enter, Escape) see it. True when the
    // dialog used it: then nothing else does. The backends ask it; by default nothing is taken.
    virtual bool PreTranslateMessage(const Message& /*msg*/) { return false; }

protected:
    virtual const MessageMap* GetMessageMap() const;

    // WM_INITDIALOG. The result goes back to the framework: nonzero lets it set the focus.
    virtual int OnInitDialog() { return 1; }
    // IDOK / IDCANCEL when the message table does not route them: end the dialog.
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }

    // The framework's own handling, for handlers that pass a message on before or after
    // their own work. The window paints the client image and tears itself down regardless.
    void OnPaint() {}
    void OnDestroy() {}
    void OnLButtonDown(unsigned /*flags*/, POINT /*point*/) {}

private:
    const DialogTemplate& m_template;
    std::unique_ptr<CDialogBackend> m_pBackend;
    CClientImage m_imgNoWindow;  // what ClientImage() hands out while there is no window
};
