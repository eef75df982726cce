// The camera comes and goes: a stream without frames shows a rate of 0, a camera the library
// reports gone stops the stream and shows it in the view, and a camera that is back is opened
// again with the same settings and streams again. Driven with the manual clock and the watch
// timer's own message, never with waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "camera/CameraApi.h"
#include "pipeline/StatusView.h"
#include "res/Resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/FrameTarget.h"
#include "tests/support/HarmlessLibraryDlg.h"
#include "ui/MainDialog.h"

namespace {

// The helpers judge the view by the pixels of the dialog's client image, so a test sees what the
// user would see and not a flag. They read the view's rectangle anew on each call, and a test
// moves time with Tick and frames with DeliverFrame.
class CameraWatchTest : public HarmlessLibraryDlgTest<> {
protected:
    void SetUp() override {
        HarmlessLibraryDlgTest::SetUp();
        m_clock.Set(100000);
    }

    // Streaming with one frame shown and the label at 30, the call log cleared.
    void StartStreaming(CDialogDriver& drv) {
        // A failed ASSERT in a helper leaves the helper alone, and the calling test runs on from
        // there.
        ASSERT_TRUE(drv.Click(IDOK));
        ASSERT_TRUE(m_dlg.m_session.IsRunning());
        DeliverFrame(drv);
        // The label is written by hand, so a later "30" means that the watch has left it alone and
        // a "0" that the watch has set it.
        m_dlg.SetDlgItemText(IDC_FPS, "30");
        // Drops the calls made by opening and starting, so the counts in the tests begin with the
        // stream already running.
        Fake().ClearCalls();
    }

    // Takes two signs together: a pure white pixel on the middle row, where the text goes, and a
    // dark strip near the left edge. White alone could come from the picture, and darkness alone
    // from a dark scene.
    bool ViewShowsStatus() {
        const RECT& v = m_dlg.m_frame.view.m_rcView;
        const CClientImage& image = m_dlg.ClientImage();
        bool bWhite = false;
        bool bDimmed = true;
        for (int x = v.left; x < v.right; ++x) {
            const COLORREF3 c = image.GetPixel(x, (v.top + v.bottom) / 2);
            bWhite = bWhite || (c.r == 255 && c.g == 255 && c.b == 255);
        }
        // One bright pixel among these 20 rows is enough to clear bDimmed, whereas one white pixel
        // on the middle row was enough to set bWhite.
        for (int y = v.top; y < v.top + 20; ++y) {
            const COLORREF3 c = image.GetPixel(v.left + 2, y);
            bDimmed = bDimmed && c.r <= 102 && c.g <= 102 && c.b <= 102;
        }
        return bWhite && bDimmed;
    }

    // The letters of text, centred in the view as a status line, whose cell holds no white.
    std::string UninkedLetters(std::string_view text) {
        // The text must not be empty, because its length is the divisor for the advance below.
        const RECT& v = m_dlg.m_frame.view.m_rcView;
        const CClientImage& image = m_dlg.ClientImage();
        // Counts on a text width of one advance per letter less a gap of 3 after the last: four
        // letters with an advance of 15 are 57 wide, and (57 + 3) / 4 gives 15 again.
        const int advance = (StatusTextWidth(text) + 3) / static_cast<int>(text.size());
        const int x0 = v.left + (v.right - v.left - StatusTextWidth(text)) / 2;
        const int yMid = (v.top + v.bottom) / 2;
        std::string missing;
        for (size_t i = 0; i < text.size(); ++i) {
            bool bInk = false;
            // Looks through 40 rows around the middle, in this letter's cell alone, and stops at
            // the first white pixel.
            for (int y = yMid - 20; y < yMid + 20 && !bInk; ++y) {
                for (int x = x0 + static_cast<int>(i) * advance;
                     x < x0 + static_cast<int>(i + 1) * advance && !bInk; ++x) {
                    const COLORREF3 c = image.GetPixel(x, y);
                    bInk = c.r == 255 && c.g == 255 && c.b == 255;
                }
            }
            // A space has no ink of its own, so it is not reported as missing.
            if (!bInk && text[i] != ' ') {
                missing += text[i];
            }
        }
        return missing;
    }

    // From the leftmost to the rightmost white pixel in the band where a status line goes.
    int WhiteWidthAcrossTheView() {
        const RECT& v = m_dlg.m_frame.view.m_rcView;
        const CClientImage& image = m_dlg.ClientImage();
        // The bounds start crossed, so a view without white gives a width below zero, -640 for a
        // view 640 wide, which no text width can equal.
        int left = v.right;
        int right = v.left - 1;
        const int yMid = (v.top + v.bottom) / 2;
        for (int y = yMid - 20; y < yMid + 20; ++y) {
            for (int x = v.left; x < v.right; ++x) {
                const COLORREF3 c = image.GetPixel(x, y);
                if (c.r == 255 && c.g == 255 && c.b == 255) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left + 1;
    }
};

TEST_F(CameraWatchTest, FramesFlowingLeaveTheRateAndTheStreamAlone) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        // One millisecond short of the second after which the rate falls to 0. The frame between
        // the two ticks starts the count again: 1998 ms pass in all, but no gap reaches 1000.
        Tick(999);
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "30");
        DeliverFrame(drv);
        Tick(999);
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "30");
        EXPECT_EQ(Fake().CallCount("ZOLV_IsCameraConnected"), 0);
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
    });
}

TEST_F(CameraWatchTest, NoFramesForASecondShowARateOfZeroAndAskForTheCamera) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        // Exactly one second without a frame is already enough, the other side of the 999 ms in
        // the test above.
        Tick(1000);
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "0");
        EXPECT_EQ(Fake().CallCount("ZOLV_IsCameraConnected"), 1);
        // Still there: the stream goes on as it was.
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_TRUE(m_dlg.m_session.IsRunning());
        EXPECT_EQ(Fake().CallCount("ZOLV_StopCam"), 0);
        EXPECT_FALSE(ViewShowsStatus());
    });
}

TEST_F(CameraWatchTest, AConnectedCameraWithoutFramesSaysSoAndTheFirstFrameClearsIt) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        // Started, and no frame ever comes (the library's thread could not start).
        ASSERT_TRUE(drv.Click(IDOK));
        // The ticks go second by second because the message is due at the third and must still be
        // absent after the second.
        Tick(1000);
        Tick(1000);
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "0");
        EXPECT_FALSE(ViewShowsStatus()) << "said after two seconds already";
        Tick(1000);
        EXPECT_TRUE(ViewShowsStatus());
        // The full width shows that the line is not cut off at either end, and the check of the
        // letters that none between them is blank.
        EXPECT_EQ(WhiteWidthAcrossTheView(), StatusTextWidth("NO FRAMES FROM THE CAMERA"));
        EXPECT_EQ(UninkedLetters("NO FRAMES FROM THE CAMERA"), "");
        // Connected all along: the stream is left as it is.
        EXPECT_TRUE(m_dlg.m_session.IsRunning());
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_EQ(Fake().CallCount("ZOLV_StopCam"), 0);
        DeliverFrame(drv);
        EXPECT_FALSE(ViewShowsStatus());
        // A single second after the frame must not bring the message back, so the frame has to
        // restart the count of seconds and not just repaint the view.
        Tick(1000);
        EXPECT_FALSE(ViewShowsStatus());
    });
}

TEST_F(CameraWatchTest, AGoneCameraStopsTheStreamShowsItInTheViewAndIsReportedOnce) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        Fake().SetResult("ZOLV_IsCameraConnected", 0);
        Tick(1500);
        EXPECT_EQ(CallsOf("ZOLV_StopCam").size(), 1u);
        EXPECT_FALSE(m_dlg.m_session.IsRunning());
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        // The resolution can be chosen again once the stream has stopped; while it runs these
        // buttons are disabled.
        EXPECT_TRUE(drv.GetState(IDC_VGA).bEnabled);
        EXPECT_TRUE(drv.GetState(IDC_QVGA).bEnabled);
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "0");
        EXPECT_TRUE(ViewShowsStatus());
        // Looked for once a second, stopped and reported only once.
        for (int i = 0; i < 5; ++i) {
            Tick(1000);
        }
        EXPECT_EQ(CallsOf("ZOLV_StopCam").size(), 1u);
        // One question from the tick of 1500 ms and one from each of the five that follow make 6.
        EXPECT_EQ(Fake().CallCount("ZOLV_IsCameraConnected"), 6);
        EXPECT_EQ(Fake().CallCount("InitZolvCam"), 0);
    });
}

// The width and height are expected as arguments of ZOLV_SetResolution, and nTable as the second
// argument of ZOLV_LoadZDTable.
struct ReturnCase {
    const char* name;
    bool bQvgaWhileGone;  // the user picked QVGA while the camera was away
    int nWidth, nHeight, nTable;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const ReturnCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraReturnTest : public CameraWatchTest,
                         public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(CameraReturnTest, ACameraThatIsBackIsReopenedWithTheSameSettingsAndStreamsAgain) {
    const ReturnCase& c = GetParam();
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        // A depth range other than the start value, which the reopened connection must get.
        ASSERT_TRUE(drv.DragSlider(IDC_DEPTH_SLIDER, 1500));
        StartStreaming(drv);
        Fake().SetResult("ZOLV_IsCameraConnected", 0);
        Tick(1500);
        ASSERT_FALSE(m_dlg.m_session.IsRunning());
        // The choice is made after the stream has stopped, as the button is disabled before, and
        // ahead of ClearCalls, so that calls caused by the click stay out of the log.
        if (c.bQvgaWhileGone) {
            ASSERT_TRUE(drv.Click(IDC_QVGA));
        }
        Fake().ClearCalls();
        Fake().SetResult("ZOLV_IsCameraConnected", 1);
        Tick(1000);
        // The depth range is also set on every repaint of the slider, whenever that comes.
        std::vector<std::string> names;
        // Leaves the order of the other calls as it was; the depth range is checked on its own
        // further down.
        for (const std::string& n : Fake().CallNames()) {
            if (n != "ZOLV_SetDepthRange") {
                names.push_back(n);
            }
        }
        // The old connection is closed before the new one is opened. Resolution and depth table
        // come twice, first with the settings and then with the start.
        const std::vector<std::string> expected = {
            "ZOLV_IsCameraConnected", "ExitZolvCam",        "InitZolvCam",
            "ZOLV_SetResolution",     "ZOLV_SetZoom",       "ZOLV_SetEnableNear",
            "ZOLV_LoadZDTable",       "ZOLV_SetResolution", "ZOLV_LoadZDTable",
            "ZOLV_StartCam",          "ZOLV_SetSavingMode"};
        EXPECT_EQ(names, expected);
        const std::vector<FakeCall> init = CallsOf("InitZolvCam");
        ASSERT_EQ(init.size(), 1u);
        // Compared as a whole: the reopened connection must be given the same target and the same
        // three buffers that the dialog still holds.
        EXPECT_EQ(init[0].args,
                  (std::vector<intptr_t>{
                      reinterpret_cast<intptr_t>(FrameReadyTargetOf(m_dlg)), 0x402, -1, 30,
                      reinterpret_cast<intptr_t>(m_dlg.m_frame.m_frameBuf[0].get()),
                      reinterpret_cast<intptr_t>(m_dlg.m_frame.m_frameBuf[1].get()),
                      reinterpret_cast<intptr_t>(m_dlg.m_frame.m_frameBuf[2].get()), 0}));
        const std::vector<FakeCall> resolution = CallsOf("ZOLV_SetResolution");
        ASSERT_FALSE(resolution.empty());
        EXPECT_EQ(resolution[0].args, (std::vector<intptr_t>{0, c.nWidth, c.nHeight}));
        EXPECT_EQ(CallsOf("ZOLV_SetZoom")[0].args, std::vector<intptr_t>{50});
        const std::vector<FakeCall> range = CallsOf("ZOLV_SetDepthRange");
        ASSERT_FALSE(range.empty());
        // Whether a call comes from the reopening or from a repaint of the slider, it must carry
        // the dragged 1500.
        for (const FakeCall& call : range) {
            EXPECT_EQ(call.args, (std::vector<intptr_t>{200, 1500}));
        }
        EXPECT_EQ(CallsOf("ZOLV_SetEnableNear")[0].args, std::vector<intptr_t>{1});
        EXPECT_EQ(CallsOf("ZOLV_LoadZDTable")[0].args[1], c.nTable);
        EXPECT_TRUE(m_dlg.m_session.IsRunning());
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_FALSE(drv.GetState(IDC_VGA).bEnabled);
        // Watched again: a stream without frames is noticed as before.
        Fake().SetResult("ZOLV_IsCameraConnected", 0);
        Tick(1500);
        EXPECT_FALSE(m_dlg.m_session.IsRunning());
    });
}

INSTANTIATE_TEST_SUITE_P(Settings, CameraReturnTest,
                         ::testing::Values(ReturnCase{"Vga", false, 640, 480, 0},
                                           ReturnCase{"QvgaChosenWhileAway", true, 320, 240, 1}),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) {
                             // GoogleTest builds the test's name from this, so it has to be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(CameraWatchTest, StartWhileGoneTriesOnceAndSaysSoInTheView) {
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        Fake().SetResult("ZOLV_IsCameraConnected", 0);
        Tick(1500);
        Fake().ClearCalls();
        ASSERT_TRUE(drv.Click(IDOK));
        // The whole log is compared, so the press may ask once for the camera but must not close,
        // open or start anything.
        EXPECT_EQ(Fake().CallNames(), std::vector<std::string>{"ZOLV_IsCameraConnected"});
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        EXPECT_FALSE(m_dlg.m_session.IsRunning());
        EXPECT_TRUE(ViewShowsStatus());
        // Back now: one press opens it again and streams.
        Fake().SetResult("ZOLV_IsCameraConnected", 1);
        // The same button now does the opening and the start in one press, without a tick of the
        // watch in between.
        ASSERT_TRUE(drv.Click(IDOK));
        EXPECT_EQ(Fake().CallCount("InitZolvCam"), 1);
        EXPECT_EQ(Fake().CallCount("ZOLV_StartCam"), 1);
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
    });
}

TEST_F(CameraWatchTest, WithoutTheConnectedEntryNothingIsWatched) {
    // Removed before the dialog runs, so the dialog finds the entry absent from its start.
    Fake().RemoveEntry("ZOLV_IsCameraConnected");
    RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
        StartStreaming(drv);
        // 15 seconds pass without a frame, far beyond the one second and the three seconds that
        // matter in the other tests.
        for (int i = 0; i < 3; ++i) {
            Tick(5000);
        }
        EXPECT_EQ(drv.GetState(IDC_FPS).strText, "30");
        EXPECT_EQ(drv.GetState(IDOK).strText, "Stop");
        EXPECT_TRUE(m_dlg.m_session.IsRunning());
        // No call at all since the stream began: no question, no stop and no reopening.
        EXPECT_TRUE(Fake().Calls().empty());
        EXPECT_FALSE(ViewShowsStatus());
    });
}

}  // namespace
