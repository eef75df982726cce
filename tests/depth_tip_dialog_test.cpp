// The depth under the mouse in the main dialog, driven like a user: the tip beside the pointer
// over the view, in every view, as frames come and the camera goes, and what hides it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "camera/CameraApi.h"
#include "res/Resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/HarmlessLibraryDlg.h"
#include "ui/MainDialog.h"

namespace {

// The sample at small-image pixel (x, y) of the fake camera's image: every pixel its own.
int Depth(int x, int y) {
    return 600 + x + 7 * y;
}

bool SameImage(const CClientImage& a, const CClientImage& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Data(), b.Data(), size_t(a.Stride()) * size_t(a.Height())) == 0;
}

class DepthTipDialogTest : public HarmlessLibraryDlgTest<> {
protected:
    void SetUp() override {
        HarmlessLibraryDlgTest::SetUp();
        m_clock.Set(100000);
        Fake().smallWidth = 320;
        Fake().smallHeight = 240;
        Fake().small.resize(320 * 240);
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                Fake().small[size_t(y) * 320 + size_t(x)] = static_cast<uint16_t>(Depth(x, y));
            }
        }
    }

    // A client point over view pixel (vx, vy).
    POINT View(int vx, int vy) const {
        return POINT{m_dlg.m_frame.view.m_rcView.left + vx, m_dlg.m_frame.view.m_rcView.top + vy};
    }

    // What the tip says over view pixel (vx, vy) of a 640 x 480 frame of the fake's image: the
    // view is mirrored and each small pixel is 2 x 2 view pixels.
    static std::string TextAt(int vx, int vy) {
        const int x = 319 - vx / 2;
        const int y = vy / 2;
        return "x:" + std::to_string(x) + ", y:" + std::to_string(y) + "  " +
               std::to_string(Depth(x, y)) + " mm";
    }

    // Streaming, with one frame shown.
    void StartStreaming(CDialogDriver& drv) {
        ASSERT_TRUE(drv.Click(IDOK));
        ASSERT_TRUE(m_dlg.m_session.IsRunning());
        DeliverFrame(drv);
    }

    std::string TipText(CDialogDriver& drv) {
        drv.ProcessEvents();
        const TipState tip = drv.GetTipState();
        return tip.bVisible ? tip.strText : std::string("(hidden)");
    }
};

}  // namespace

TEST_F(DepthTipDialogTest, HoveringTheViewShowsTheMirroredDepthAndFollowsThePointer) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        const int points[][2] = {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {10, 20}, {333, 111}};
        for (const auto& p : points) {
            drv.MoveMouse(View(p[0], p[1]));
            EXPECT_EQ(TipText(drv), TextAt(p[0], p[1])) << "view " << p[0] << ", " << p[1];
            const TipState tip = drv.GetTipState();
            const POINT pt = View(p[0], p[1]);
            EXPECT_FALSE(tip.rc.left <= pt.x && pt.x < tip.rc.right && tip.rc.top <= pt.y &&
                         pt.y < tip.rc.bottom)
                << "the tip covers the pointer";
        }
    });
}

TEST_F(DepthTipDialogTest, ZeroReadsAsNoMeasurement) {
    Fake().small[size_t(10) * 320 + 314] = 0;
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        drv.MoveMouse(View(10, 20));
        EXPECT_EQ(TipText(drv), "x:314, y:10  no measurement");
    });
}

TEST_F(DepthTipDialogTest, NoTipBeforeAFrameThenTheRestingPointerReadsEachNewFrame) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        drv.MoveMouse(View(100, 100));
        EXPECT_EQ(TipText(drv), "(hidden)");
        ASSERT_TRUE(drv.Click(IDOK));
        drv.MoveMouse(View(100, 100));
        EXPECT_EQ(TipText(drv), "(hidden)") << "streaming, but no frame yet";

        DeliverFrame(drv);
        EXPECT_EQ(TipText(drv), TextAt(100, 100));
        // The scene moves under a pointer that does not.
        Fake().small[size_t(50) * 320 + 269] = 1234;
        DeliverFrame(drv);
        EXPECT_EQ(TipText(drv), "x:269, y:50  1234 mm");
        // A stopped stream leaves the last picture, and its depths, to look at.
        ASSERT_TRUE(drv.Click(IDOK));
        ASSERT_FALSE(m_dlg.m_session.IsRunning());
        drv.MoveMouse(View(101, 101));
        EXPECT_EQ(TipText(drv), "x:269, y:50  1234 mm");
    });
}

TEST_F(DepthTipDialogTest, LeavingTheViewTheWindowOrGoingOntoAControlHidesTheTip) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        const RECT& v = m_dlg.m_frame.view.m_rcView;
        drv.MoveMouse(View(5, 5));
        ASSERT_EQ(TipText(drv), TextAt(5, 5));
        // Just outside each edge of the view, still over the dialog.
        const POINT outside[] = {{v.left - 1, v.top + 5},
                                 {v.right, v.top + 5},
                                 {v.left + 5, v.top - 1},
                                 {v.left + 5, v.bottom}};
        for (const POINT& pt : outside) {
            drv.MoveMouse(View(5, 5));
            ASSERT_EQ(TipText(drv), TextAt(5, 5));
            drv.MoveMouse(pt);
            EXPECT_EQ(TipText(drv), "(hidden)") << pt.x << ", " << pt.y;
        }
        drv.MoveMouse(View(5, 5));
        drv.MoveMouseAway();
        EXPECT_EQ(TipText(drv), "(hidden)");
        // A frame while the pointer is elsewhere brings no tip back.
        DeliverFrame(drv);
        EXPECT_EQ(TipText(drv), "(hidden)");

        drv.MoveMouse(View(5, 5));
        const ControlState start = drv.GetState(IDOK);
        drv.MoveMouse(
            POINT{(start.rc.left + start.rc.right) / 2, (start.rc.top + start.rc.bottom) / 2});
        drv.ProcessEventsUntil([&] { return !drv.GetTipState().bVisible; }, 5000);
        EXPECT_EQ(TipText(drv), "(hidden)");
    });
}

TEST_F(DepthTipDialogTest, AClickHidesTheTipUntilThePointerMovesAgain) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        drv.MoveMouse(View(200, 200));
        ASSERT_EQ(TipText(drv), TextAt(200, 200));
        drv.LeftPress(View(200, 200));
        EXPECT_EQ(TipText(drv), "(hidden)");
        DeliverFrame(drv);
        EXPECT_EQ(TipText(drv), "(hidden)");
        drv.MoveMouse(View(202, 200));
        EXPECT_EQ(TipText(drv), TextAt(202, 200));
    });
}

// The normal, segmentation and raw views all show the small image's millimetres at the spot:
// the raw views draw the library's samples through its table, but the tip reports the
// measured depth, so a number means the same in every view.
TEST_F(DepthTipDialogTest, EveryViewReadsTheSameDepth) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        drv.MoveMouse(View(321, 123));
        EXPECT_EQ(TipText(drv), TextAt(321, 123));

        ASSERT_TRUE(drv.Click(IDC_SHOW_SEGMENT));
        drv.LeftPress(View(50, 60));  // picks the segmentation depth
        DeliverFrame(drv);
        ASSERT_NE(m_dlg.m_frame.pick.m_nSegmentDepth, 0);
        drv.MoveMouse(View(321, 123));
        EXPECT_EQ(TipText(drv), TextAt(321, 123));

        ASSERT_TRUE(drv.Click(IDC_SHOW_SEGMENT));
        ASSERT_TRUE(drv.Click(IDC_SHOW_RAW));
        DeliverFrame(drv);
        drv.MoveMouse(View(321, 123));
        EXPECT_EQ(TipText(drv), TextAt(321, 123));
    });
}

// At QVGA the library's source image is 320 x 240, one pixel per sample: the tip follows the
// frame the view shows, not the click lookup's VGA assumptions.
TEST_F(DepthTipDialogTest, AfterSwitchingToQvgaTheTipFollowsTheNewFrame) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        ASSERT_TRUE(drv.Click(IDOK));  // stop, to change the resolution
        ASSERT_TRUE(drv.Click(IDC_QVGA));
        Fake().onGetImage = [](void* buffer) {
            auto* fb = static_cast<FrameBuffer*>(buffer);
            fb->header.biWidth = 320;
            fb->header.biHeight = 240;
            fb->header.biBitCount = 8;
        };
        ASSERT_TRUE(drv.Click(IDOK));
        drv.MoveMouse(View(3, 5));
        // Until the first QVGA frame the view shows the last VGA one.
        EXPECT_EQ(TipText(drv), TextAt(3, 5));
        DeliverFrame(drv);
        EXPECT_EQ(TipText(drv), "x:318, y:2  " + std::to_string(Depth(318, 2)) + " mm");
        drv.MoveMouse(View(639, 479));
        EXPECT_EQ(TipText(drv), "x:0, y:239  " + std::to_string(Depth(0, 239)) + " mm");
    });
}

TEST_F(DepthTipDialogTest, ADisconnectedCameraIsSaidAndAReturningOneReadsDepthsAgain) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        drv.MoveMouse(View(40, 40));
        ASSERT_EQ(TipText(drv), TextAt(40, 40));

        Fake().SetResult("ZOLV_IsCameraConnected", 0);
        Tick(1500);
        ASSERT_TRUE(m_dlg.m_session.IsCameraGone());
        EXPECT_EQ(TipText(drv), "camera disconnected") << "the tip changes where it stands";
        drv.MoveMouse(View(41, 40));
        EXPECT_EQ(TipText(drv), "camera disconnected");
        drv.MoveMouse(POINT{m_dlg.m_frame.view.m_rcView.left - 3, m_dlg.m_frame.view.m_rcView.top});
        EXPECT_EQ(TipText(drv), "(hidden)") << "outside the view nothing is said";

        Fake().SetResult("ZOLV_IsCameraConnected", 1);
        Tick(1000);
        ASSERT_FALSE(m_dlg.m_session.IsCameraGone());
        ASSERT_TRUE(m_dlg.m_session.IsRunning());
        DeliverFrame(drv);
        drv.MoveMouse(View(40, 40));
        EXPECT_EQ(TipText(drv), TextAt(40, 40));
    });
}

// The tip is a window of its own: the view's pixels, the controls and the labels stay as they
// are, and so do the library calls each frame makes.
TEST_F(DepthTipDialogTest, TheTipChangesNothingOfTheViewOrTheFrame) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        DeliverFrame(drv);
        const CClientImage before = m_dlg.ClientImage();
        drv.ProcessEvents();
        const CClientImage grabBefore = drv.GrabWindow();
        Fake().ClearCalls();
        DeliverFrame(drv);
        const std::vector<std::string> callsWithout = Fake().CallNames();

        drv.MoveMouse(View(320, 240));
        ASSERT_EQ(TipText(drv), TextAt(320, 240));
        Fake().ClearCalls();
        DeliverFrame(drv);
        EXPECT_EQ(Fake().CallNames(), callsWithout);
        EXPECT_TRUE(SameImage(m_dlg.ClientImage(), before));
        drv.ProcessEvents();
        EXPECT_TRUE(SameImage(drv.GrabWindow(), grabBefore));
    });
}
