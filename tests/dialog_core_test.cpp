// The toolkit-free half of the dialog layer: message-table routing, the framework's defaults,
// DoModal's sequence and the controls-by-id forwarding, with a recording backend standing in
// for the window (this program installs a platform that makes them).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Icon.h"

namespace {

using ::testing::ElementsAre;

// The recording backend reports this control as checked and enabled, and every other id as
// neither.
constexpr int kIdA = 501;
constexpr int kIdB = 502;
constexpr int kCodeOther = 7;

// The recording platform ignores the template it is given, so kIdA and kIdB work in these tests
// without an item here.
constexpr DialogItemTemplate kItems[] = {
    {IDOK, ControlKind::DefPushButton, "OK", 0, 0, 40, 14, true, true},
};
constexpr DialogTemplate kTemplate{900, "Core", 100, 80, "MS Shell Dlg", 8, kItems};

// ---- recording backend ------------------------------------------------------------------

std::vector<std::string> g_log;

// Writes to the global log the calls whose order or arguments the tests compare; the others do
// nothing, keep a value or return a fixed one. The log is global because DoModal obtains the
// backend itself and has let go of it by the time a test looks at the results.
class CRecordingBackend : public CDialogBackend {
public:
    explicit CRecordingBackend(CDialog& dlg) : m_dlg(dlg) {}

    // Runs the dialog's life as a window would, with the "user" messages in between.
    int RunModal() override {
        g_log.push_back("create");
        Message init;
        init.message = WM_INITDIALOG;
        // Dispatch runs while the argument is built, before push_back appends, so whatever the
        // init handler logs stands ahead of the "init=" entry.
        g_log.push_back("init=" + std::to_string(m_dlg.Dispatch(init)));
        for (const Message& msg : s_userMessages) {
            // Checked before each message, so a dialog ended during WM_INITDIALOG gets none of
            // them, and one ended by the second of three messages never sees the third.
            if (m_bEnded) {
                break;
            }
            m_dlg.Dispatch(msg);
        }
        // Sent however the loop finished, so a dialog that ran out of messages without ending is
        // destroyed too, and RunModal then returns the initial 0.
        Message destroy;
        destroy.message = WM_DESTROY;
        m_dlg.Dispatch(destroy);
        g_log.push_back("destroyed");
        return m_nResult;
    }
    // Only notes the result and returns to the handler that asked; RunModal stops at its next
    // check. That is why "end=9" can precede "init=1" in the log. A second call would replace the
    // first result.
    void EndModal(int result) override {
        g_log.push_back("end=" + std::to_string(result));
        m_bEnded = true;
        m_nResult = result;
    }

    void SetItemText(int id, std::string_view text) override { m_texts[id] = std::string(text); }
    // An id whose text was never set reads as an empty string.
    std::string GetItemText(int id) const override {
        auto it = m_texts.find(id);
        return it == m_texts.end() ? std::string() : it->second;
    }
    int GetCheck(int id) const override { return id == kIdA ? 1 : 0; }
    // The new state is logged but not kept: GetCheck goes on answering by id alone.
    void SetCheck(int id, int check) override {
        g_log.push_back("check " + std::to_string(id) + "=" + std::to_string(check));
    }
    void EnableItem(int id, bool enable) override {
        g_log.push_back("enable " + std::to_string(id) + "=" + std::to_string(enable));
    }
    bool IsItemEnabled(int id) const override { return id == kIdA; }
    RECT GetItemRect(int) const override { return RECT{1, 2, 3, 4}; }
    void MoveItem(int, const RECT&) override {}
    // One range serves all ids, enough for a test that uses a single slider.
    void SetSliderRange(int, int min, int max, bool) override {
        m_nMin = min;
        m_nMax = max;
    }
    void SetSliderPos(int, int, bool) override {}
    int GetSliderPos(int) const override { return 77; }
    void GetSliderRange(int, int* min, int* max) const override {
        *min = m_nMin;
        *max = m_nMax;
    }
    void SetIcon(HICON, bool) override {}
    bool IsIconic() const override { return false; }
    void ShowMessageBox(std::string_view text, std::string_view caption) override {
        g_log.push_back("box " + std::string(caption) + ": " + std::string(text));
    }
    CClientImage& ClientImage() override { return m_image; }
    void Invalidate(const RECT&) override {}
    // The address of a member, so it is non-null while the backend lives, unlike the nullptr a
    // dialog without a window returns.
    void* FrameReadyTarget(UINT) override { return &m_port; }

    // Static because a test must set the messages before DoModal, when no backend exists yet.
    // SetUp empties them.
    static inline std::vector<Message> s_userMessages;
    // Read by CRecordingPlatform, which then makes no backend at all.
    static inline bool s_bFailCreate = false;

private:
    // Held by reference, so the dialog must outlive its backend.
    CDialog& m_dlg;
    std::map<int, std::string> m_texts;
    bool m_bEnded = false;
    int m_nResult = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    CClientImage m_image{4, 3, COLORREF3{1, 2, 3}};
    int m_port = 0;  // stands for whatever the window hands out
};

// ---- dialogs with message tables ---------------------------------------------------------

class CBaseDlg : public CDialog {
public:
    CBaseDlg() : CDialog(kTemplate) {}

protected:
    int OnInitDialog() override {
        g_log.push_back("OnInitDialog");
        return m_nInitResult;
    }
    // Logs before calling the framework's handler, so the entry comes ahead of the "end=" that
    // ending the dialog writes.
    void OnOK() override {
        g_log.push_back("OnOK");
        CDialog::OnOK();
    }
    void OnCancel() override {
        g_log.push_back("OnCancel");
        CDialog::OnCancel();
    }
    void OnBaseA() { g_log.push_back("base A"); }
    void OnBaseB() { g_log.push_back("base B"); }
    // The 11 must come back out of Dispatch unchanged; an unrouted message gives 0, so the two
    // cannot be confused.
    LRESULT OnUser(WPARAM w, LPARAM l) {
        g_log.push_back("base user " + std::to_string(w) + "," + std::to_string(l));
        return 11;
    }
    void OnDestroy() { g_log.push_back("OnDestroy"); }

public:
    // Set by a test before WM_INITDIALOG is dispatched; OnInitDialog returns it as is.
    int m_nInitResult = 1;

    DECLARE_MESSAGE_MAP()
};

// The second argument names the class whose handling comes next when no entry here matches. For
// CDialog that means the defaults, such as OnOK for a click on IDOK.
BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
ON_BN_CLICKED(kIdA, OnBaseA)
ON_BN_CLICKED(kIdB, OnBaseB)
ON_MESSAGE(WM_USER + 5, OnUser)
ON_WM_DESTROY()
END_MESSAGE_MAP()

class CDerivedDlg : public CBaseDlg {
protected:
    void OnDerivedA() { g_log.push_back("derived A"); }
    void OnDerivedOther() { g_log.push_back("derived other code"); }
    // A notify handler returns nothing; its answer travels through *pResult, and the 4 written
    // here is what Dispatch returns.
    void OnDraw(NMHDR* pNMHDR, LRESULT* pResult) {
        g_log.push_back("draw " + std::to_string(pNMHDR->idFrom));
        *pResult = 4;
    }
    void OnLButtonDown(unsigned flags, POINT pt) {
        g_log.push_back("down " + std::to_string(flags) + " " + std::to_string(pt.x) + "," +
                        std::to_string(pt.y));
    }

    DECLARE_MESSAGE_MAP()
};

// kIdA is routed here and in CBaseDlg, and this table wins; a click on kIdB has no entry here and
// falls through to the base. ON_BN_CLICKED covers the click code alone, so the entry for
// kCodeOther is spelled out field by field: message, id, code, handler.
BEGIN_MESSAGE_MAP(CDerivedDlg, CBaseDlg)
ON_BN_CLICKED(kIdA, OnDerivedA){WM_COMMAND, kIdB, kCodeOther,
                                [](CDialog& d, const Message&) -> LRESULT {
                                    // The downcast holds because this table is searched only for a
                                    // CDerivedDlg or a class derived from it.
                                    static_cast<CDerivedDlg&>(d).OnDerivedOther();
                                    return 0;
                                }},
    ON_NOTIFY(NM_CUSTOMDRAW, kIdA, OnDraw) ON_WM_LBUTTONDOWN() END_MESSAGE_MAP()

    // Routes IDOK itself, as a dialog whose default button does not close it.
    class COkRoutedDlg : public CBaseDlg {
public:
    int nStarts = 0;

protected:
    // Does not call CDialog::OnOK, so nothing on this path ends the dialog.
    void OnStart() { ++nStarts; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COkRoutedDlg, CBaseDlg)
ON_BN_CLICKED(IDOK, OnStart)
END_MESSAGE_MAP()

Message Command(int id, int code = BN_CLICKED) {
    Message m;
    m.message = WM_COMMAND;
    m.nId = id;
    m.nCode = code;
    return m;
}

class DialogCoreTest : public ::testing::Test {
protected:
    // The log and the backend's two switches outlive each test; without the reset, entries or a
    // forced failure would leak into the next one.
    void SetUp() override {
        g_log.clear();
        CRecordingBackend::s_userMessages.clear();
        CRecordingBackend::s_bFailCreate = false;
    }
};

// ---- routing ----------------------------------------------------------------------------

TEST_F(DialogCoreTest, CommandsRouteByIdAndCodeDerivedTableFirst) {
    CDerivedDlg dlg;
    struct Case {
        Message msg;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Command(kIdA), {"derived A"}},                       // derived entry hides the base's
        {Command(kIdB), {"base B"}},                          // only the base routes it
        {Command(kIdB, kCodeOther), {"derived other code"}},  // same id, other code
        {Command(kIdA, kCodeOther), {}},                      // no entry for that code anywhere
        {Command(503), {}},                                   // unknown id
    };
    for (const Case& c : cases) {
        // Each case is compared with the whole log, so the entries of the case before must go.
        g_log.clear();
        dlg.Dispatch(c.msg);
        EXPECT_EQ(g_log, c.expected) << "id " << c.msg.nId << " code " << c.msg.nCode;
    }
}

TEST_F(DialogCoreTest, NotifyMatchesIdAndCodeAndReturnsTheHandlersResult) {
    CDerivedDlg dlg;
    NMHDR hdr{nullptr, kIdA, NM_CUSTOMDRAW};
    Message m;
    m.message = WM_NOTIFY;
    m.nId = kIdA;
    m.nCode = NM_CUSTOMDRAW;
    m.pNotify = &hdr;
    EXPECT_EQ(dlg.Dispatch(m), 4);
    // hdr still carries kIdA, so the 0 shows that the route is chosen by the message's nId and not
    // by the header's idFrom.
    m.nId = kIdB;  // other control: not routed
    EXPECT_EQ(dlg.Dispatch(m), 0);
    EXPECT_THAT(g_log, ElementsAre("draw " + std::to_string(kIdA)));
}

TEST_F(DialogCoreTest, PlainMessagesMatchOnTheMessageAloneWhateverIdTheyCarry) {
    CDerivedDlg dlg;
    Message user;
    user.message = WM_USER + 5;
    user.nId = 12345;  // ignored for messages that are not control notifications
    user.wParam = 3;
    user.lParam = -9;
    EXPECT_EQ(dlg.Dispatch(user), 11);
    Message down;
    down.message = WM_LBUTTONDOWN;
    down.wParam = 1;
    down.x = 40;
    down.y = 61;
    dlg.Dispatch(down);
    Message unknown;
    unknown.message = WM_USER + 6;
    EXPECT_EQ(dlg.Dispatch(unknown), 0);
    EXPECT_THAT(g_log, ElementsAre("base user 3,-9", "down 1 40,61"));
}

TEST_F(DialogCoreTest, UnroutedOkAndCancelReachTheVirtualHandlers) {
    CDerivedDlg dlg;
    // There is no window here, so the framework's OnOK and OnCancel have nothing to end and no
    // "end=" entry appears.
    dlg.Dispatch(Command(IDOK));
    dlg.Dispatch(Command(IDCANCEL));
    dlg.Dispatch(Command(IDOK, kCodeOther));  // not a click
    EXPECT_THAT(g_log, ElementsAre("OnOK", "OnCancel"));
}

TEST_F(DialogCoreTest, RoutedOkDoesNotEndTheDialog) {
    COkRoutedDlg dlg;
    dlg.Dispatch(Command(IDOK));
    EXPECT_EQ(dlg.nStarts, 1);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty log.
    EXPECT_TRUE(g_log.empty()) << g_log.front();
}

TEST_F(DialogCoreTest, InitDialogCallsTheVirtualAndReturnsItsResult) {
    CDerivedDlg dlg;
    dlg.m_nInitResult = -1;
    Message init;
    init.message = WM_INITDIALOG;
    EXPECT_EQ(dlg.Dispatch(init), -1);
    EXPECT_THAT(g_log, ElementsAre("OnInitDialog"));
}

// ---- DoModal ----------------------------------------------------------------------------

TEST_F(DialogCoreTest, DoModalRunsInitThenMessagesThenDestroyAndReturnsTheEndResult) {
    CDerivedDlg dlg;
    // The last click comes after the cancel and must not be delivered: "base B" is absent from the
    // expected log.
    CRecordingBackend::s_userMessages = {Command(kIdA), Command(IDCANCEL), Command(kIdB)};
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_THAT(g_log, ElementsAre("create", "OnInitDialog", "init=1", "derived A", "OnCancel",
                                   "end=2", "OnDestroy", "destroyed"));
    // DoModal detaches the backend before it returns, so later control calls are no-ops again.
    EXPECT_EQ(dlg.Backend(), nullptr);
}

TEST_F(DialogCoreTest, DoModalFailsWhenNoWindowCanBeMade) {
    CDerivedDlg dlg;
    CRecordingBackend::s_bFailCreate = true;
    EXPECT_EQ(dlg.DoModal(), -1);
    // Not even WM_INITDIALOG reaches the dialog when the backend cannot be made.
    EXPECT_TRUE(g_log.empty());
}

// ---- controls by id ---------------------------------------------------------------------

TEST_F(DialogCoreTest, WithoutAWindowEveryControlCallIsAHarmlessNoOp) {
    CDerivedDlg dlg;
    dlg.SetDlgItemText(kIdA, "x");
    dlg.SetDlgItemInt(kIdA, 5);
    dlg.CheckDlgButton(kIdA, 1);
    dlg.EnableDlgItem(kIdA, false);
    dlg.MoveDlgItem(kIdA, RECT{0, 0, 10, 10});
    dlg.SetSliderRange(kIdA, 1, 2, true);
    dlg.SetSliderPos(kIdA, 1, true);
    dlg.SetIcon(IconFromResource(128), true);
    dlg.Invalidate(RECT{0, 0, 5, 5});
    dlg.EndDialog(3);
    dlg.MessageBox("lost");  // no window: nowhere to show it
    EXPECT_EQ(dlg.GetDlgItemText(kIdA), "");
    EXPECT_EQ(dlg.IsDlgButtonChecked(kIdA), 0);
    EXPECT_FALSE(dlg.IsDlgItemEnabled(kIdA));
    const RECT rc = dlg.GetDlgItemRect(kIdA);
    EXPECT_EQ(rc.right - rc.left, 0);
    // Start at -1 so that the zeros below prove the call writes both outputs even without a
    // window.
    int nMin = -1;
    int nMax = -1;
    dlg.GetSliderRange(kIdA, &nMin, &nMax);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 0);
    dlg.GetSliderRange(kIdA, nullptr, nullptr);
    EXPECT_EQ(dlg.GetSliderPos(kIdA), 0);
    EXPECT_FALSE(dlg.IsIconic());
    EXPECT_EQ(dlg.GetFrameReadyTarget(0x402), nullptr);
    EXPECT_EQ(dlg.ClientImage().Width(), 0);
    EXPECT_TRUE(g_log.empty());
}

// Runs inside the modal run, where the window exists.
class CForwardingDlg : public CBaseDlg {
public:
    // Results are kept in fields because the window's texts and range can no longer be read once
    // DoModal has returned.
    std::string strInt;
    std::string strNegative;
    int nChecked = -1;
    int nMin = 0, nMax = 0;

protected:
    int OnInitDialog() override {
        SetDlgItemInt(kIdB, 2000);
        // Copied before the next SetDlgItemInt, which overwrites the text of the same control.
        strInt = GetDlgItemText(kIdB);
        SetDlgItemInt(kIdB, -45);
        strNegative = GetDlgItemText(kIdB);
        nChecked = IsDlgButtonChecked(kIdA);
        SetSliderRange(kIdA, 200, 6000, false);
        GetSliderRange(kIdA, &nMin, &nMax);
        CheckDlgButton(kIdB, 1);
        EnableDlgItem(kIdA, false);
        MessageBox("Memory allocation error");
        // Ends the dialog while it is still initialising: the handler runs on to its return, no
        // user message follows, and DoModal gives 9.
        EndDialog(9);
        return 1;
    }
};

TEST_F(DialogCoreTest, InsideTheModalRunControlCallsReachTheWindow) {
    CForwardingDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 9);
    EXPECT_EQ(dlg.strInt, "2000");
    EXPECT_EQ(dlg.strNegative, "-45");
    EXPECT_EQ(dlg.nChecked, 1);
    EXPECT_EQ(dlg.nMin, 200);
    EXPECT_EQ(dlg.nMax, 6000);
    const std::string box = "box " + AppName() + ": Memory allocation error";
    // "OnInitDialog" is missing because the override does not call CBaseDlg's; text and slider
    // calls are not logged, and their effect is checked through the fields above.
    EXPECT_THAT(g_log, ElementsAre("create", "check 502=1", "enable 501=0", box, "end=9", "init=1",
                                   "OnDestroy", "destroyed"));
}

TEST_F(DialogCoreTest, AppNameIsTheExecutablesFileNameWithoutDirectory) {
    EXPECT_EQ(AppName(), ZOLV_TEST_PROGRAM);
}

}  // namespace

namespace {

class CRecordingPlatform final : public CPlatform {
public:
    int Run(CWinApp&, int, char**) override { return 0; }
    std::unique_ptr<CDialogBackend> CreateDialogBackend(CDialog& dlg,
                                                        const DialogTemplate&) override {
        // The null return is what makes DoModal give -1.
        if (CRecordingBackend::s_bFailCreate) {
            return nullptr;
        }
        return std::make_unique<CRecordingBackend>(dlg);
    }
};

// Dialogs of this program are made by the recording platform.
CRecordingPlatform g_platform;
// The initialiser runs before main, so the platform is in place for the first DoModal. g_platform
// must stay defined above it, since objects of one source file are constructed in order. The comma
// operator drops the call's result and yields true.
const bool g_bInstalled = (AfxSetPlatform(&g_platform), true);

}  // namespace
