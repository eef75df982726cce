// The pointer over a dialog and the tip beside it, on a real window: moves over the dialog's
// own surface reach it as WM_MOUSEMOVE, leaving it (or going onto a control) as WM_MOUSELEAVE,
// and the tip window shows and follows where the dialog says without touching its layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DrawContext.h"
#include "tests/support/DialogDriver.h"

namespace {

using ::testing::ElementsAre;

enum : int { IDC_T_FRAME = 701, IDC_T_LABEL, IDC_T_CHECK };

constexpr DialogItemTemplate kItems[] = {
    {IDOK, ControlKind::DefPushButton, "Start", 363, 384, 50, 38, true, false},
    {IDCANCEL, ControlKind::PushButton, "Exit", 424, 384, 50, 38, true, false},
    {IDC_T_FRAME, ControlKind::GroupBox, "Image", 7, 10, 407, 345, false, false},
    {IDC_T_LABEL, ControlKind::Static, "", 389, 188, 48, 12, false, true},
    {IDC_T_CHECK, ControlKind::AutoCheckBox, "Show Segmentation", 21, 421, 109, 8, true, true},
};
constexpr DialogTemplate kTemplate{901, "Tip Test Dialog", 517, 447, "MS Shell Dlg", 8, kItems};

// Logs the pointer's messages; shows the tip where the pointer moves when asked to.
class CTipDlg : public CDialog {
public:
    CTipDlg() : CDialog(kTemplate) {}

    std::vector<std::string> m_log;
    bool m_bTipFollows = false;
    std::string m_strTip = "x:1, y:2  345 mm";

protected:
    void OnMouseMove(unsigned, POINT pt) {
        m_log.push_back("move " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        if (m_bTipFollows) {
            ShowTip(pt, m_strTip);
        }
    }
    void OnMouseLeave() {
        m_log.push_back("leave");
        if (m_bTipFollows) {
            HideTip();
        }
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipDlg, CDialog)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

RECT ItemRect(CDialogDriver& drv, int id) {
    return drv.GetState(id).rc;
}

POINT Centre(const RECT& rc) {
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

bool Contains(const RECT& rc, POINT pt) {
    return rc.left <= pt.x && pt.x < rc.right && rc.top <= pt.y && pt.y < rc.bottom;
}

bool SameImage(const CClientImage& a, const CClientImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const COLORREF3 p = a.GetPixel(x, y);
            const COLORREF3 q = b.GetPixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(PlatformTip, MovesOverTheDialogReachItInClientPixels) {
    CTipDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        // Inside the group box, on the never-addressed static, and on the bare background:
        // none of these takes the mouse, so all are the dialog's own surface.
        const RECT rcFrame = ItemRect(drv, IDC_T_FRAME);
        const POINT ptInFrame{rcFrame.left + 40, rcFrame.top + 50};
        const POINT ptOnLabel = Centre(ItemRect(drv, IDC_T_LABEL));
        const POINT ptBare{rcFrame.right + 5, rcFrame.top + 5};
        drv.MoveMouse(ptInFrame);
        drv.MoveMouse(ptOnLabel);
        drv.MoveMouse(ptBare);
        const auto at = [](POINT pt) {
            return "move " + std::to_string(pt.x) + "," + std::to_string(pt.y);
        };
        EXPECT_THAT(dlg.m_log, ElementsAre(at(ptInFrame), at(ptOnLabel), at(ptBare)));
    });
}

TEST(PlatformTip, GoingOntoAControlOrOffTheWindowIsALeave) {
    CTipDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        const RECT rcFrame = ItemRect(drv, IDC_T_FRAME);
        const POINT ptInFrame{rcFrame.left + 40, rcFrame.top + 50};
        drv.MoveMouse(ptInFrame);
        ASSERT_EQ(dlg.m_log.size(), 1u);

        // Over a push button or a check box the control has the pointer, not the dialog.
        dlg.m_log.clear();
        drv.MoveMouse(Centre(ItemRect(drv, IDOK)));
        drv.ProcessEventsUntil([&] { return !dlg.m_log.empty(); }, 5000);
        EXPECT_THAT(dlg.m_log, ElementsAre("leave"));

        dlg.m_log.clear();
        drv.MoveMouse(ptInFrame);
        drv.MoveMouse(Centre(ItemRect(drv, IDC_T_CHECK)));
        drv.ProcessEventsUntil([&] { return dlg.m_log.size() >= 2; }, 5000);
        EXPECT_THAT(dlg.m_log, ElementsAre("move " + std::to_string(ptInFrame.x) + "," +
                                               std::to_string(ptInFrame.y),
                                           "leave"));

        dlg.m_log.clear();
        drv.MoveMouse(ptInFrame);
        drv.MoveMouseAway();
        EXPECT_EQ(dlg.m_log.back(), "leave");
    });
}

TEST(PlatformTip, TheTipShowsBesideThePointerAndFollowsIt) {
    CTipDlg dlg;
    dlg.m_bTipFollows = true;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        EXPECT_FALSE(drv.GetTipState().bVisible);
        const RECT rcFrame = ItemRect(drv, IDC_T_FRAME);
        const POINT pt{rcFrame.left + 100, rcFrame.top + 120};
        drv.MoveMouse(pt);
        drv.ProcessEvents();
        const TipState first = drv.GetTipState();
        ASSERT_TRUE(first.bVisible);
        EXPECT_EQ(first.strText, dlg.m_strTip);
        // Beside the pointer, never under it: the pointer stays over the dialog.
        EXPECT_FALSE(Contains(first.rc, pt));
        EXPECT_LT(first.rc.left - pt.x, 64);
        EXPECT_LT(first.rc.top - pt.y, 64);
        EXPECT_GE(first.rc.left, pt.x);
        EXPECT_GT(first.rc.top, pt.y);
        EXPECT_GT(first.rc.right - first.rc.left, 0);
        EXPECT_GT(first.rc.bottom - first.rc.top, 0);

        // It follows the pointer, text and all.
        dlg.m_strTip = "x:310, y:239  no measurement";
        drv.MoveMouse(POINT{pt.x + 30, pt.y + 20});
        drv.ProcessEvents();
        const TipState moved = drv.GetTipState();
        ASSERT_TRUE(moved.bVisible);
        EXPECT_EQ(moved.strText, dlg.m_strTip);
        EXPECT_EQ(moved.rc.left - first.rc.left, 30);
        EXPECT_EQ(moved.rc.top - first.rc.top, 20);
        EXPECT_GT(moved.rc.right - moved.rc.left, first.rc.right - first.rc.left)
            << "the longer text fits";

        drv.MoveMouseAway();
        drv.ProcessEvents();
        EXPECT_FALSE(drv.GetTipState().bVisible);
        // And it comes back.
        drv.MoveMouse(pt);
        drv.ProcessEvents();
        EXPECT_TRUE(drv.GetTipState().bVisible);
    });
}

TEST(PlatformTip, TheTipChangesNothingOfTheDialog) {
    CTipDlg dlg;
    dlg.m_bTipFollows = true;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        const int ids[] = {IDOK, IDCANCEL, IDC_T_FRAME, IDC_T_LABEL, IDC_T_CHECK};
        std::vector<RECT> before;
        for (int id : ids) {
            before.push_back(ItemRect(drv, id));
        }
        const WindowState windowBefore = drv.GetWindowState();
        drv.ProcessEvents();
        const CClientImage shotBefore = drv.GrabWindow();

        const RECT rcFrame = ItemRect(drv, IDC_T_FRAME);
        drv.MoveMouse(POINT{rcFrame.left + 60, rcFrame.top + 60});
        drv.ProcessEvents();
        ASSERT_TRUE(drv.GetTipState().bVisible);

        for (size_t i = 0; i < std::size(ids); ++i) {
            const RECT rc = ItemRect(drv, ids[i]);
            EXPECT_EQ(rc.left, before[i].left);
            EXPECT_EQ(rc.top, before[i].top);
            EXPECT_EQ(rc.right, before[i].right);
            EXPECT_EQ(rc.bottom, before[i].bottom);
        }
        const WindowState windowAfter = drv.GetWindowState();
        EXPECT_EQ(windowAfter.nClientWidth, windowBefore.nClientWidth);
        EXPECT_EQ(windowAfter.nClientHeight, windowBefore.nClientHeight);
        EXPECT_EQ(windowAfter.nFocusId, windowBefore.nFocusId) << "the tip takes no focus";
        // A window of its own: the dialog's client area is drawn as before.
        EXPECT_TRUE(SameImage(drv.GrabWindow(), shotBefore));
    });
}
