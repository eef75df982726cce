// The dialog layer on a real window (Qt's offscreen platform): a small dialog with its own
// template and message table, driven as a user would through the test driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DrawContext.h"
#include "platform/Icon.h"
#include "res/Resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FrameTarget.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The ids run on from 601, so IDC_T_WIDE is 612. Each must stay distinct: ItemOf returns the first
// match, and the message map and the driver address controls by id.
enum : int {
    IDC_T_FRAME = 601,
    IDC_T_SLIDER,
    IDC_T_VALUE,
    IDC_T_INNER,
    IDC_T_CHECK,
    IDC_T_A1,
    IDC_T_A2,
    IDC_T_RIGHT,
    IDC_T_B1,
    IDC_T_B2,
    IDC_T_FPS_LABEL,
    IDC_T_WIDE,
};

// Positions, sizes and the tighter texts follow the viewer's own dialog, so the font choice is
// checked against them.
constexpr DialogItemTemplate kItems[] = {
    {IDOK, ControlKind::DefPushButton, "Start", 363, 384, 50, 38, true, false},
    {IDCANCEL, ControlKind::PushButton, "Exit", 424, 384, 50, 38, true, false},
    {IDC_T_FRAME, ControlKind::GroupBox, "Image", 7, 10, 407, 345, false, false},
    {IDC_T_SLIDER, ControlKind::Trackbar, "", 323, 362, 152, 18, true, false},
    {IDC_STATIC, ControlKind::Static, "Depth Range", 272, 366, 43, 8, false, true},
    {IDC_T_VALUE, ControlKind::Static, "", 281, 383, 30, 8, false, true},
    {IDC_T_INNER, ControlKind::Static, "", 389, 188, 48, 12, false, true},
    {IDC_T_CHECK, ControlKind::AutoCheckBox, "Show Segmentation", 21, 421, 109, 8, true, true},
    {IDC_T_A1, ControlKind::AutoRadioButton, "VGA", 22, 358, 63, 8, false, true},
    {IDC_T_A2, ControlKind::AutoRadioButton, "QVGA", 94, 358, 63, 8, false, false},
    {IDC_T_RIGHT, ControlKind::StaticRight, "Center Point:", 131, 421, 44, 9, false, true},
    {IDC_T_B1, ControlKind::AutoRadioButton, "Near", 240, 373, 40, 8, false, true},
    {IDC_T_B2, ControlKind::AutoRadioButton, "Far", 240, 389, 40, 8, false, false},
    {IDC_T_FPS_LABEL, ControlKind::StaticRight, "FPS:", 299, 402, 17, 9, false, true},
    {IDC_T_WIDE, ControlKind::StaticRight, "Peak Point:", 131, 404, 40, 9, false, true},
};
// The order of kItems matters as well as its contents, because the tab order follows it. The size
// 517 x 447 is repeated as literals in the window and painting tests, so change them together.
constexpr DialogTemplate kTemplate{900, "Layer Test Dialog", 517, 447, "MS Shell Dlg", 8, kItems};

// Searches the template linearly, so a test can compare a live control with the row it was built
// from.
const DialogItemTemplate& ItemOf(int id) {
    for (const DialogItemTemplate& item : kItems) {
        if (item.id == id) {
            return item;
        }
    }
    // This failure is not fatal and the function goes on, so the first row is returned to keep the
    // reference valid for an unknown id.
    ADD_FAILURE() << "no template item " << id;
    return kItems[0];
}

// A dialog that records what happens to it. Its handlers append to m_log in the order they run,
// and a test compares the whole log after the run, so a missing, extra or misplaced call shows up.
// The switches among the fields are set by a test to change what a handler does.
class CTestDlg : public CDialog {
public:
    CTestDlg() : CDialog(kTemplate) {}

    // Slider repaints are kept out of this log, since their number is not fixed and would upset
    // the exact comparisons.
    std::vector<std::string> m_log;
    int m_nInitResult = 1;
    int m_nEndInInit = 0;  // nonzero: EndDialog with it during WM_INITDIALOG
    bool m_bRefuseCancel = false;
    bool m_bPostInDestroy = false;
    // Zero means that OnDestroy makes no EndDialog call.
    int m_nEndInDestroy = 0;
    // Counts frame messages delivered to the handler, not those posted.
    std::atomic<int> m_nFrames{0};
    // The slider position read at each custom draw. Tests look at the last entry, because the
    // number of repaints before it may vary.
    std::vector<int> m_customDrawPos;
    // Window state as seen from inside the handlers.
    bool m_bVisibleInInit = true;
    // Both visibility flags start as true, the value the test rejects, so a handler that never ran
    // cannot pass for one that saw a hidden window.
    bool m_bVisibleInDestroy = true;

    // Needs a driver attached to the dialog, since the pointer is dereferenced at once. The tests
    // here meet this by running the dialog through RunModalWithDriver.
    CDialogDriver& Drv() { return *DriverOf(*this); }

protected:
    // Samples the visibility from inside the handler, because the state during initialisation
    // cannot be read once the run has moved on.
    int OnInitDialog() override {
        m_log.push_back("init");
        m_bVisibleInInit = Drv().GetWindowState().bVisible;
        SetIcon(IconFromResource(IDR_MAINFRAME), true);
        SetIcon(IconFromResource(IDR_MAINFRAME), false);
        // The range is set before the position so that 2000 already lies within 200 to 6000. The
        // slider test expects 2000 in the last custom draw after the first show.
        SetSliderRange(IDC_T_SLIDER, 200, 6000, false);
        SetSliderPos(IDC_T_SLIDER, 2000, true);
        // EndDialog does not leave this function: the handler still returns its normal result, and
        // the run then skips the loop.
        if (m_nEndInInit != 0) {
            EndDialog(m_nEndInInit);
        }
        return m_nInitResult;
    }
    // The base call is what ends the dialog. The entry is logged before the decision, so a refused
    // cancel is visible in the log too.
    void OnCancel() override {
        m_log.push_back("cancel");
        if (!m_bRefuseCancel) {
            CDialog::OnCancel();
        }
    }

    // Does not end the dialog, which lets a test press the default button several times in one
    // run.
    void OnStart() { m_log.push_back("start"); }
    // Logs the state as read inside the handler, which shows whether the box toggled before or
    // after its click was routed.
    void OnCheck() { m_log.push_back("check=" + std::to_string(IsDlgButtonChecked(IDC_T_CHECK))); }
    void OnRadioA2() { m_log.push_back("A2=" + std::to_string(IsDlgButtonChecked(IDC_T_A2))); }
    // Reads the position from the control rather than from the notification, then copies it into
    // the IDC_T_VALUE text. A drag to 3500 therefore ends with 3500 both in m_customDrawPos and in
    // that text.
    void OnSliderDraw(NMHDR* pNMHDR, LRESULT* pResult) {
        *pResult = CDRF_DODEFAULT;
        // The null test must come first, as the other two read through the pointer. A wrong header
        // leaves a log entry that fails the slider test's exact comparison.
        if (pNMHDR == nullptr || pNMHDR->idFrom != IDC_T_SLIDER || pNMHDR->code != NM_CUSTOMDRAW) {
            m_log.push_back("bad notify header");
            return;
        }
        const int nPos = GetSliderPos(IDC_T_SLIDER);
        m_customDrawPos.push_back(nPos);
        SetDlgItemInt(IDC_T_VALUE, nPos);
    }
    // Builds entries such as "down 1 100,200": the flags, then the client position. The mouse test
    // composes the same format by hand, so both must change together.
    void OnLButtonDown(unsigned flags, POINT pt) {
        m_log.push_back("down " + std::to_string(flags) + " " + std::to_string(pt.x) + "," +
                        std::to_string(pt.y));
    }
    LRESULT OnFrameReady(WPARAM, LPARAM) {
        m_nFrames.fetch_add(1);
        return 0;
    }
    // Runs during teardown, after the loop has ended. The visibility is sampled first, before the
    // optional EndDialog and the optional post.
    void OnDestroy() {
        m_log.push_back("destroy");
        m_bVisibleInDestroy = Drv().GetWindowState().bVisible;
        if (m_nEndInDestroy != 0) {
            EndDialog(m_nEndInDestroy);
        }
        // The target is fetched while the dialog still has one; after the run FrameReadyTargetOf
        // gives null. A message posted here must not reach OnFrameReady.
        if (m_bPostInDestroy) {
            // The library's last frame, racing the connection's close.
            void* pTarget = FrameReadyTargetOf(*this);
            PostToTarget(pTarget, WM_FRAME_READY);
        }
    }

    DECLARE_MESSAGE_MAP()
};

// IDCANCEL has no entry because cancelling arrives through the virtual OnCancel. Of the radio
// buttons just IDC_T_A2 is mapped, so clicks on the other three leave no trace in the log.
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_BN_CLICKED(IDOK, OnStart)
ON_BN_CLICKED(IDC_T_CHECK, OnCheck)
ON_BN_CLICKED(IDC_T_A2, OnRadioA2)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_T_SLIDER, OnSliderDraw)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_FRAME_READY, OnFrameReady)
ON_WM_DESTROY()
END_MESSAGE_MAP()

std::vector<std::string> g_boxes;
// Joins the two parts as "caption|text" in new strings, so the record does not depend on how long
// the caller's views stay valid.
void CaptureBox(std::string_view caption, std::string_view text) {
    g_boxes.push_back(std::string(caption) + "|" + std::string(text));
}

// The hook and g_boxes are shared by the whole process. Each test therefore starts with an empty
// list, and the hook is removed afterwards so that it does not reach into later tests.
class PlatformDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxes.clear();
        SetMessageBoxHook(&CaptureBox);
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }
};

// ---- the modal run ----------------------------------------------------------------------

TEST_F(PlatformDialogTest, DoModalInitialisesHiddenThenLoopsShownThenDestroysHidden) {
    CTestDlg dlg;
    bool bVisibleInLoop = false;
    // The script runs inside the modal loop, so its "loop" entry falls between "init" and whatever
    // its own actions cause.
    const int nResult = RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        dlg.m_log.push_back("loop");
        bVisibleInLoop = drv.GetWindowState().bVisible;
        EXPECT_TRUE(drv.Click(IDCANCEL));
    });
    EXPECT_EQ(nResult, 2);
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "loop", "cancel", "destroy"));
    EXPECT_FALSE(dlg.m_bVisibleInInit);
    EXPECT_TRUE(bVisibleInLoop);
    EXPECT_FALSE(dlg.m_bVisibleInDestroy);
    // The backend exists for the length of the run, so the dialog must hold none once the call has
    // returned.
    EXPECT_EQ(dlg.Backend(), nullptr);
}

TEST_F(PlatformDialogTest, EndDialogDuringInitSkipsTheLoopButStillDestroys) {
    CTestDlg dlg;
    dlg.m_nEndInInit = 42;
    // The script would add "loop" if the modal loop were entered; the log below has no such entry.
    const int nResult =
        RunModalWithDriver(dlg, [&](CDialogDriver&) { dlg.m_log.push_back("loop"); });
    EXPECT_EQ(nResult, 42);
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "destroy"));
}

TEST_F(PlatformDialogTest, TheLastEndDialogBeforeTheLoopEndsGivesTheResult) {
    CTestDlg dlg;
    dlg.m_nEndInDestroy = 77;  // too late: the loop has already ended
    // The calls give 5, then 6, then 77 from OnDestroy. The second replaces the first because the
    // loop has not yet ended, while the third comes too late, which leaves 6.
    const int nResult = RunModalWithDriver(dlg, [&](CDialogDriver&) {
        dlg.EndDialog(5);
        dlg.EndDialog(6);
    });
    EXPECT_EQ(nResult, 6);
}

TEST_F(PlatformDialogTest, AScriptThatLeavesTheDialogOpenEndsItWithTheDriverResult) {
    CTestDlg dlg;
    // The empty script leaves the dialog open, and the driver then ends it without passing through
    // OnCancel, hence no "cancel" in the log.
    EXPECT_EQ(RunModalWithDriver(dlg, [](CDialogDriver&) {}), kDriverEndedDialog);
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "destroy"));
}

// ---- keyboard and window manager ---------------------------------------------------------

TEST_F(PlatformDialogTest, EnterPressesTheDefaultButtonWhereverTheFocusIs) {
    CTestDlg dlg;
    // The three Enter presses come with the focus on "Start", the check box and "Exit". Each must
    // log "start", and the click in between logs "check=1".
    const int nResult = RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.PressKey(DriverKey::Enter);  // focus on "Start"
        drv.Click(IDC_T_CHECK);          // focus moves to the check box
        EXPECT_TRUE(drv.GetState(IDC_T_CHECK).bHasFocus);
        drv.PressKey(DriverKey::Enter);
        drv.PressKey(DriverKey::Tab);  // wraps round to "Start", then on to "Exit"
        drv.PressKey(DriverKey::Tab);
        EXPECT_TRUE(drv.GetState(IDCANCEL).bHasFocus);
        drv.PressKey(DriverKey::Enter);  // still the default button, never "Exit"
        drv.ProcessEvents();
        // Had Enter pressed the focused "Exit", the dialog would have been cancelled and the
        // window hidden by now.
        EXPECT_TRUE(drv.GetWindowState().bVisible);
    });
    EXPECT_EQ(nResult, kDriverEndedDialog);
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "start", "check=1", "start", "start", "destroy"));
}

TEST_F(PlatformDialogTest, EscapeSendsCancel) {
    CTestDlg dlg;
    EXPECT_EQ(RunModalWithDriver(dlg, [](CDialogDriver& drv) { drv.PressKey(DriverKey::Escape); }),
              2);
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "cancel", "destroy"));
}

TEST_F(PlatformDialogTest, TheWindowManagersCloseSendsCancelAndTheDialogDecides) {
    CTestDlg dlg;
    // The first close request is logged but refused, so the window must stay. The second is let
    // through and gives the result 2, which makes two "cancel" entries.
    dlg.m_bRefuseCancel = true;
    const int nResult = RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.RequestClose();
        drv.ProcessEvents();
        EXPECT_TRUE(drv.GetWindowState().bVisible) << "the window closed without teardown";
        dlg.m_bRefuseCancel = false;
        drv.RequestClose();
    });
    EXPECT_EQ(nResult, 2);
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "cancel", "cancel", "destroy"));
}

// ---- window and controls ----------------------------------------------------------------

TEST_F(PlatformDialogTest, WindowIsAFixedTopLevelWithTitleButNoTitleBarButtons) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [](CDialogDriver& drv) {
        const WindowState w = drv.GetWindowState();
        EXPECT_TRUE(w.bTopLevel);
        EXPECT_TRUE(w.bHasTitleBar);
        EXPECT_FALSE(w.bHasCloseButton);
        EXPECT_FALSE(w.bHasMinimizeButton);
        EXPECT_FALSE(w.bHasMaximizeButton);
        EXPECT_TRUE(w.bFixedSize);
        EXPECT_TRUE(w.bHasIcon);
        EXPECT_EQ(w.strCaption, "Layer Test Dialog");
        // 517 x 447 dialog units at the dialog's base units.
        const RECT rcClient = drv.DialogUnitsToClient(RECT{0, 0, 517, 447});
        EXPECT_EQ(w.nClientWidth, rcClient.right);
        EXPECT_EQ(w.nClientHeight, rcClient.bottom);
        // An 8 point font at 96 dots per inch is 8 * 96 / 72 = 10.67 pixels high, rounded to 11.
        EXPECT_EQ(w.nFontPixelSize, 11);
    });
}

TEST_F(PlatformDialogTest, ControlsSitAtTheirDialogUnitRectanglesInPixels) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        // At the dialog's base units (6 x 13 pixels per 4 x 8 dialog units on Linux, what the
        // font gives elsewhere), rounded; sizes convert on their own.
        const int ids[] = {IDC_T_FRAME, IDC_T_CHECK, IDOK, IDC_T_SLIDER};
        for (int id : ids) {
            const DialogItemTemplate& item = ItemOf(id);
            // The RECT carries position and size, not edges, so right and bottom come back as
            // width and height. For the slider at 6 x 13 base units, top is 362 * 13 / 8 = 588.25,
            // so 588, and height is 18 * 13 / 8 = 29.25, so 29; its bottom edge is 617.
            const RECT pos = drv.DialogUnitsToClient(RECT{item.x, item.y, item.cx, item.cy});
            const RECT rc = dlg.GetDlgItemRect(id);
            EXPECT_EQ(rc.left, pos.left) << id;
            EXPECT_EQ(rc.top, pos.top) << id;
            EXPECT_EQ(rc.right, pos.left + pos.right) << id;
            EXPECT_EQ(rc.bottom, pos.top + pos.bottom) << id;
        }
        EXPECT_EQ(drv.GetState(IDC_T_FRAME).strText, "Image");
        // Moving a control keeps the rectangle it is given.
        dlg.MoveDlgItem(IDC_T_FRAME, RECT{11, 16, 11 + 672, 16 + 512});
        const RECT rc = dlg.GetDlgItemRect(IDC_T_FRAME);
        EXPECT_EQ(rc.right - rc.left, 672);
        EXPECT_EQ(rc.bottom - rc.top, 512);
        EXPECT_FALSE(drv.GetState(12345).bExists);
        // The template does have an IDC_STATIC item 43 units wide, yet looking it up by that id
        // must give an empty rectangle.
        EXPECT_EQ(dlg.GetDlgItemRect(IDC_STATIC).right, 0);
    });
}

TEST_F(PlatformDialogTest, EveryTextFitsItsControlAtTheDialogFont) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [](CDialogDriver& drv) {
        for (const DialogItemTemplate& item : kItems) {
            // IDC_STATIC items cannot be looked up by id, and an empty text has nothing to fit.
            if (item.id != IDC_STATIC && !item.text.empty()) {
                EXPECT_TRUE(drv.GetState(item.id).bTextFits) << item.text;
            }
        }
    });
}

TEST_F(PlatformDialogTest, TabVisitsTabStopsInTemplateOrderStartingAtTheFirst) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [](CDialogDriver& drv) {
        const WindowState w = drv.GetWindowState();
        EXPECT_EQ(w.nFocusId, IDOK);
        EXPECT_THAT(w.tabOrder, ElementsAre(IDOK, IDCANCEL, IDC_T_SLIDER, IDC_T_CHECK));
        std::vector<int> visited;
        // Five presses for four tab stops: the fourth shows the wrap back to "Start" and the fifth
        // that the cycle goes on.
        for (int i = 0; i < 5; ++i) {
            drv.PressKey(DriverKey::Tab);
            visited.push_back(drv.GetWindowState().nFocusId);
        }
        EXPECT_THAT(visited, ElementsAre(IDCANCEL, IDC_T_SLIDER, IDC_T_CHECK, IDOK, IDCANCEL));
        for (int id : {IDC_T_A1, IDC_T_FRAME, IDC_T_VALUE}) {
            EXPECT_FALSE(drv.GetState(id).bTabStop) << id;
        }
    });
}

TEST_F(PlatformDialogTest, CheckBoxesToggleBeforeTheirClickIsRouted) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        EXPECT_TRUE(drv.Click(IDC_T_CHECK));
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_T_CHECK), 1);
        EXPECT_TRUE(drv.Click(IDC_T_CHECK));
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_T_CHECK), 0);
        // The clicks above left the focus on the check box, so Space toggles it from 0 to 1 and is
        // routed like a click.
        drv.PressKey(DriverKey::Space);  // the focused check box, from the keyboard
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_T_CHECK), 1);
        // A disabled control cannot be clicked.
        dlg.EnableDlgItem(IDC_T_CHECK, false);
        EXPECT_FALSE(dlg.IsDlgItemEnabled(IDC_T_CHECK));
        // The proof lies in the unchanged state below and in the log, which holds three "check"
        // entries and no fourth.
        drv.Click(IDC_T_CHECK);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_T_CHECK), 1);
    });
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "check=1", "check=0", "check=1", "destroy"));
}

TEST_F(PlatformDialogTest, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        // Gathers the checked ids in the fixed order A1, A2, B1, B2, so the exact comparisons do
        // not depend on the order of the clicks.
        auto checked = [&] {
            std::vector<int> ids;
            for (int id : {IDC_T_A1, IDC_T_A2, IDC_T_B1, IDC_T_B2}) {
                if (drv.GetState(id).bChecked) {
                    ids.push_back(id);
                }
            }
            return ids;
        };
        dlg.CheckDlgButton(IDC_T_A1, 1);
        EXPECT_THAT(checked(), ElementsAre(IDC_T_A1));
        drv.Click(IDC_T_B1);
        EXPECT_THAT(checked(), ElementsAre(IDC_T_A1, IDC_T_B1));
        drv.Click(IDC_T_A2);
        EXPECT_THAT(checked(), ElementsAre(IDC_T_A2, IDC_T_B1));
        drv.Click(IDC_T_A2);  // clicking the checked one keeps it checked
        EXPECT_THAT(checked(), ElementsAre(IDC_T_A2, IDC_T_B1));
        drv.Click(IDC_T_B2);
        EXPECT_THAT(checked(), ElementsAre(IDC_T_A2, IDC_T_B2));
        dlg.CheckDlgButton(IDC_T_A1, 1);
        EXPECT_THAT(checked(), ElementsAre(IDC_T_A1, IDC_T_B2));
        // Clearing a button from code may leave its group with none checked, so just the B group
        // still has an entry.
        dlg.CheckDlgButton(IDC_T_A1, 0);
        EXPECT_THAT(checked(), ElementsAre(IDC_T_B2));
        // Disabled radio buttons keep their state against clicks.
        dlg.EnableDlgItem(IDC_T_A1, false);
        dlg.EnableDlgItem(IDC_T_A2, false);
        drv.Click(IDC_T_A1);
        EXPECT_THAT(checked(), ElementsAre(IDC_T_B2));
    });
    // The second "A2=1" comes from clicking the button that was already checked: its state stays,
    // but the click is still routed.
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "A2=1", "A2=1", "destroy"));
}

TEST_F(PlatformDialogTest, PushButtonTextsChangeById) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        dlg.SetDlgItemText(IDOK, "Stop");
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_EQ(dlg.GetDlgItemText(IDOK), "Stop");
        // Changing the text must not cost the button its role as the default one.
        EXPECT_TRUE(drv.GetState(IDOK).bDefault);
        EXPECT_FALSE(drv.GetState(IDCANCEL).bDefault);
    });
}

// ---- trackbar ---------------------------------------------------------------------------

TEST_F(PlatformDialogTest, SliderSendsCustomDrawWithTheNewPositionWhenItRepaints) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.ProcessEvents();
        // This must stop the test on failure, since calling back() on an empty vector is
        // undefined.
        ASSERT_FALSE(dlg.m_customDrawPos.empty()) << "no custom draw when first shown";
        EXPECT_EQ(dlg.m_customDrawPos.back(), 2000);

        // No events are processed between the drag and the checks, so DragSlider must have brought
        // about the repaint by the time it returns.
        EXPECT_TRUE(drv.DragSlider(IDC_T_SLIDER, 3500));
        EXPECT_EQ(dlg.m_customDrawPos.back(), 3500);
        EXPECT_EQ(drv.GetState(IDC_T_VALUE).strText, "3500");

        // Beyond the range the thumb stops at the end.
        EXPECT_TRUE(drv.DragSlider(IDC_T_SLIDER, 99999));
        EXPECT_EQ(dlg.m_customDrawPos.back(), 6000);

        // Narrowing the range moves a position outside it to the new end.
        dlg.SetSliderRange(IDC_T_SLIDER, 200, 2999, false);
        // The position was 6000 and falls to the new end, 2999. It is read from the control
        // because the range was set without asking for a redraw.
        EXPECT_EQ(dlg.GetSliderPos(IDC_T_SLIDER), 2999);

        // From the keyboard: the focused slider moves one step and repaints.
        drv.PressKey(DriverKey::Tab);
        drv.PressKey(DriverKey::Tab);
        // The drags have left the focus on "Start", so two tabs pass "Exit" and reach the slider.
        // Without the focus the arrow key below would go to another control.
        ASSERT_TRUE(drv.GetState(IDC_T_SLIDER).bHasFocus);
        dlg.SetSliderPos(IDC_T_SLIDER, 1000, true);
        drv.ProcessEvents();
        EXPECT_EQ(dlg.m_customDrawPos.back(), 1000);
        drv.PressKey(DriverKey::Right);
        drv.ProcessEvents();
        EXPECT_EQ(dlg.m_customDrawPos.back(), 1001);
        EXPECT_EQ(drv.GetState(IDC_T_VALUE).strText, "1001");

        dlg.EnableDlgItem(IDC_T_SLIDER, false);
        // The driver refuses a disabled slider, and likewise a control that is not a slider.
        EXPECT_FALSE(drv.DragSlider(IDC_T_SLIDER, 500));
        EXPECT_FALSE(drv.DragSlider(IDC_T_CHECK, 500));
    });
    EXPECT_THAT(dlg.m_log, ElementsAre("init", "destroy"));
}

// ---- mouse ------------------------------------------------------------------------------

TEST_F(PlatformDialogTest, ClicksThroughGroupBoxAndStaticTextsReachTheDialogInClientPixels) {
    CTestDlg dlg;
    // The expected log grows beside the presses, since the pixel positions depend on the base
    // units and are known just at run time.
    std::vector<std::string> expected{"init"};
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        const RECT rcFrame = dlg.GetDlgItemRect(IDC_T_FRAME);
        const RECT rcInner = dlg.GetDlgItemRect(IDC_T_INNER);
        const RECT rcCheck = dlg.GetDlgItemRect(IDC_T_CHECK);
        // Right of the group box, above the buttons: no control there.
        const RECT rcBackground = drv.DialogUnitsToClient(RECT{467, 12, 0, 0});
        const POINT toDialog[] = {
            {rcFrame.left + 89, rcFrame.top + 184},  // inside the group box
            {rcFrame.left + 1, rcFrame.top + 1},     // on its frame line
            {rcInner.left + 3, rcInner.top + 3},     // a static text inside the group box
            {rcBackground.left, rcBackground.top},   // plain dialog background
        };
        for (const POINT& pt : toDialog) {
            drv.LeftPress(pt);
            expected.push_back("down 1 " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        }
        // The check box takes this press itself, so the log gains "check=1" and no "down" entry.
        drv.LeftPress(POINT{rcCheck.left + 2, rcCheck.top + 2});  // the check box: not the dialog's
        expected.push_back("check=1");
    });
    expected.push_back("destroy");
    EXPECT_THAT(dlg.m_log, ElementsAreArray(expected));
}

// ---- painting ---------------------------------------------------------------------------

TEST_F(PlatformDialogTest, TheWindowShowsTheClientImageThroughTheGroupBox) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        CClientImage& image = dlg.ClientImage();
        const RECT rcClient = drv.DialogUnitsToClient(RECT{0, 0, 517, 447});
        // The size must match before pixels are compared, as the sample points below are taken
        // from the dialog's layout.
        ASSERT_EQ(image.Width(), rcClient.right);
        ASSERT_EQ(image.Height(), rcClient.bottom);
        // Starts as the window background, everywhere.
        const COLORREF3 bg = image.GetPixel(0, 0);
        // Samples a coarse grid instead of each pixel. A client area of 776 x 726 gives 19 columns
        // by 20 rows, or 380 points.
        for (int y = 0; y < image.Height(); y += 37) {
            for (int x = 0; x < image.Width(); x += 41) {
                const COLORREF3 c = image.GetPixel(x, y);
                ASSERT_TRUE(c.r == bg.r && c.g == bg.g && c.b == bg.b) << x << "," << y;
            }
        }
        // The view as the main dialog places it: 640 x 480 inset by 16 from the group box's
        // corner, so it reaches beyond the box and over the empty static text.
        const RECT rcFrame = dlg.GetDlgItemRect(IDC_T_FRAME);
        const RECT rcInner = dlg.GetDlgItemRect(IDC_T_INNER);
        // The far edges are 16 + 640 = 656 and 16 + 480 = 496 from the corner. At 6 x 13 base
        // units the box starts at 11,16 and is 611 wide, so it ends at 622 while the view runs
        // from 27 to 667.
        const RECT rcView{rcFrame.left + 16, rcFrame.top + 16, rcFrame.left + 656,
                          rcFrame.top + 496};
        // Right of the group box, above the buttons: no control there.
        const RECT rcOutside = drv.DialogUnitsToClient(RECT{467, 7, 480, 20});
        CDrawContext dc(image);
        dc.FillRect(rcView, COLORREF3{250, 10, 20});
        dc.FillRect(rcOutside, COLORREF3{5, 200, 7});
        // Filling changes just the image in memory. The window shows it after the dirty area is
        // invalidated and the events are processed, so both steps must precede the grab.
        dlg.Invalidate(dc.TakeDirtyRect());
        drv.ProcessEvents();
        const CClientImage shot = drv.GrabWindow();
        ASSERT_EQ(shot.Width(), rcClient.right);
        const POINT red[] = {
            {rcView.left + 3, rcView.top + 3},
            {rcView.left + 273, rcView.top + 218},
            {rcView.right - 7, rcView.bottom - 7},  // beyond the group box
            {rcInner.left + 6, rcInner.top + 4},    // through the empty static text
        };
        for (const POINT& pt : red) {
            const COLORREF3 c = shot.GetPixel(pt.x, pt.y);
            EXPECT_TRUE(c.r == 250 && c.g == 10 && c.b == 20)
                << pt.x << "," << pt.y << " shows " << int(c.r) << "," << int(c.g) << ","
                << int(c.b);
        }
        const COLORREF3 green = shot.GetPixel((rcOutside.left + rcOutside.right) / 2,
                                              (rcOutside.top + rcOutside.bottom) / 2);
        EXPECT_TRUE(green.r == 5 && green.g == 200 && green.b == 7);
        // The group box still draws its frame on top of the image.
        bool bFrameDrawn = false;
        // The scan runs down 24 pixels, so it does not rely on the exact height of the frame line.
        // Its column is 1 pixel from the box's left edge, while the red view starts at 16, so a
        // pixel that differs from the background comes from the frame.
        for (int y = rcFrame.top; y < rcFrame.top + 24 && !bFrameDrawn; ++y) {
            const COLORREF3 c = shot.GetPixel(rcFrame.left + 1, y);
            bFrameDrawn = !(c.r == bg.r && c.g == bg.g && c.b == bg.b);
        }
        EXPECT_TRUE(bFrameDrawn);
        // Out-of-range rectangles are ignored, not an error.
        dlg.Invalidate(RECT{-100000, -5, 100000, 2000000000});
        dlg.Invalidate(RECT{50, 50, 10, 10});
        drv.ProcessEvents();
    });
}

// ---- message boxes ----------------------------------------------------------------------

TEST_F(PlatformDialogTest, MessageBoxesAreCapturedWithTheProgramNameAsCaption) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver&) {
        // The dialog's own call passes no caption and the backend's call passes AppName(). Both
        // must arrive at the hook with the same program name.
        dlg.MessageBox("Please connect zolvEYE 3D USB Camera to run!");
        dlg.Backend()->ShowMessageBox("direct", AppName());
    });
    // ZOLV_TEST_PROGRAM has to be a string literal, as it is joined to the text next to it at
    // compile time.
    EXPECT_THAT(g_boxes,
                ElementsAre(ZOLV_TEST_PROGRAM "|Please connect zolvEYE 3D USB Camera to run!",
                            ZOLV_TEST_PROGRAM "|direct"));
}

// ---- frame-ready port -------------------------------------------------------------------

TEST_F(PlatformDialogTest, AStreamingCameraIsDeliveredAtMostOncePerPost) {
    CTestDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        void* pTarget = FrameReadyTargetOf(dlg);
        // The camera floods in bursts, each as fast as its thread can post, and waits for a
        // delivery between two bursts: every burst overruns any queue, yet the verdict counts
        // posts against deliveries and never depends on how fast the window system is (Wine's
        // server on a loaded machine may take seconds for one frame while its queue is full).
        constexpr int kBursts = 20;
        constexpr int kPostsPerBurst = 200;
        int nPosts = 0;
        for (int burst = 0; burst < kBursts; ++burst) {
            // Read before the thread starts, so a delivery of this burst cannot be mistaken for an
            // earlier one.
            const int nBefore = dlg.m_nFrames.load();
            std::thread camera([&] {
                for (int i = 0; i < kPostsPerBurst; ++i) {
                    PostToTarget(pTarget, WM_FRAME_READY);
                }
            });
            // Joining before the wait means the whole burst has been posted before this thread
            // processes events for it.
            camera.join();
            nPosts += kPostsPerBurst;
            // Frames keep coming: each burst is delivered. The bound only ends a hung run.
            ASSERT_TRUE(
                drv.ProcessEventsUntil([&] { return dlg.m_nFrames.load() > nBefore; }, 600000))
                << "burst " << burst << " was never delivered";
        }
        // Delivers what is still queued, so that the upper bound also covers late messages.
        drv.ProcessEvents();
        // Each of the 20 bursts was seen to raise the count, so it is at least 20. Posts may be
        // merged or dropped but not doubled, so it is at most 20 * 200 = 4000.
        EXPECT_GE(dlg.m_nFrames.load(), kBursts);
        EXPECT_LE(dlg.m_nFrames.load(), nPosts);
    });
}

TEST_F(PlatformDialogTest, NothingIsDeliveredOnceTheDialogIsGone) {
    CTestDlg dlg;
    dlg.m_bPostInDestroy = true;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.ProcessEvents();
        drv.PressKey(DriverKey::Escape);
    });
    // The message was posted during teardown, so events are processed once more after the run.
    // Without this step a late delivery could go unnoticed and the zero below would prove little.
    ProcessPendingEvents();
    EXPECT_EQ(dlg.m_nFrames.load(), 0);
    EXPECT_EQ(FrameReadyTargetOf(dlg), nullptr);
}

}  // namespace
