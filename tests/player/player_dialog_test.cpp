// The player's window on the test platform: the view shows the frame the player core draws for
// the frame asked for (--frame), the slider seeks, a step forward and back gives the same
// pixels, Play runs to the last frame and stops, and a folder that cannot be played is a
// message box naming it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DrawContext.h"
#include "tests/player/TestRecording.h"
#include "tests/support/DialogDriver.h"
#include "zolvplay/FramePlayer.h"
#include "zolvplay/FrameSource.h"
#include "zolvplay/PlayerDialog.h"
#include "zolvplay/PlayerTemplate.h"

namespace {

using Pixels = std::vector<uint8_t>;

// The view's pixels in an image.
Pixels ViewOf(const CClientImage& image, const RECT& view) {
    Pixels px;
    for (int y = view.top; y < view.bottom; ++y) {
        // Rows lie Stride() bytes apart and pixels take three bytes, so the view's part is cut out
        // row by row; a view 640 pixels wide gives 1920 bytes a row. What the dialog draws around
        // the view stays out of the comparisons.
        const uint8_t* row =
            image.Data() + size_t(y) * size_t(image.Stride()) + size_t(view.left) * 3;
        px.insert(px.end(), row, row + size_t(view.right - view.left) * 3);
    }
    return px;
}

// Texts of the message boxes raised since the last clear. At namespace scope because the hook is a
// plain function with no fixture to write to.
std::vector<std::string> g_boxes;

void KeepBox(std::string_view, std::string_view text) {
    g_boxes.emplace_back(text);
}

// Gives each test its own recording and a second reader of the same folder beside the dialog.
// Expected draws from that reader through its own player, so a dialog that shows a wrong frame is
// not compared with itself.
class PlayerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = WriteTestRecording();
        ASSERT_FALSE(m_folder.empty());
        std::string err;
        ASSERT_TRUE(m_source.Open(m_folder, &err)) << err;
        g_boxes.clear();
        SetMessageBoxHook(&KeepBox);
    }
    // The hook would outlive the fixture if it were not taken off, and later tests in the process
    // could then add to g_boxes. The error_code overload reports a failed removal through ec
    // instead of throwing.
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::u8path(m_folder), ec);
    }

    // Frame n as the core draws it when sought.
    Pixels Expected(size_t n) {
        // A new player each time has no earlier frame to lean on, so this is the picture of a
        // plain seek, trail and all.
        CFramePlayer player(m_source);
        std::string err;
        EXPECT_TRUE(player.Init(&err)) << err;
        const RECT view{kPlayerViewLeft, kPlayerViewTop, kPlayerViewLeft + 640,
                        kPlayerViewTop + 480};
        player.View().m_rcView = view;
        // Just large enough to hold the view at the offset it has in the dialog, so ViewOf can cut
        // the same rectangle from both images.
        CClientImage image(view.right, view.bottom, COLORREF3{0, 0, 0});
        CDrawContext dc(image);
        FrameLabels labels;
        EXPECT_TRUE(player.ShowFrame(n, dc, &labels, &err)) << err;
        return ViewOf(image, view);
    }

    std::string m_folder;
    CFrameSource m_source;
};

// Visits frames 12, 25, 26, 25, 24, 0 and 29 in one window, so a picture or label left over from
// the frame before shows up as a difference.
TEST_F(PlayerDialogTest, TheSliderAndTheStepsShowTheFramesTheCoreDraws) {
    CPlayerDlg dlg(m_folder, 12);
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.ProcessEvents();
        EXPECT_EQ(dlg.Frame(), 12u) << "opened at the frame asked for";
        EXPECT_EQ(dlg.GetWindowText(),
                  std::filesystem::u8path(m_folder).filename().string() + " - zolvEYE player")
            << "the folder's name in the title";
        EXPECT_EQ(drv.GetState(IDC_PLAY_SLIDER).nSliderPos, 12);
        EXPECT_EQ(drv.GetState(IDC_PLAY_SLIDER).nSliderMax, kFrames - 1);
        // rfind from position 0 compared with 0 is a prefix test; what follows in the text is left
        // open.
        EXPECT_EQ(drv.GetState(IDC_PLAY_POSITION).strText.rfind("frame 12 of 30", 0), 0u)
            << drv.GetState(IDC_PLAY_POSITION).strText;
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), Expected(12));

        ASSERT_TRUE(drv.DragSlider(IDC_PLAY_SLIDER, 25));
        drv.ProcessEvents();
        EXPECT_EQ(dlg.Frame(), 25u);
        const Pixels at25 = ViewOf(dlg.ClientImage(), dlg.View());
        EXPECT_EQ(at25, Expected(25)) << "sought by the slider";

        ASSERT_TRUE(drv.Click(IDC_PLAY_FORWARD));
        drv.ProcessEvents();
        EXPECT_EQ(dlg.Frame(), 26u);
        EXPECT_EQ(drv.GetState(IDC_PLAY_SLIDER).nSliderPos, 26) << "the slider follows";
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), Expected(26));
        ASSERT_TRUE(drv.Click(IDC_PLAY_BACK));
        drv.ProcessEvents();
        EXPECT_EQ(dlg.Frame(), 25u);
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), at25) << "forward then back";
        // Frame 24 tracks nothing: the labels keep frame 23's.
        ASSERT_TRUE(drv.Click(IDC_PLAY_BACK));
        drv.ProcessEvents();
        // Frame 23's sums: 40 + 69, 30 + 46 and 800 + 23 for the peak, 50 + 69 and 60 + 46 for the
        // centre. Frame 24 is untracked since 24 % 7 is 3.
        EXPECT_EQ(drv.GetState(IDC_PLAY_PEAK).strText.rfind("x:109, y:76, z:823", 0), 0u)
            << drv.GetState(IDC_PLAY_PEAK).strText;
        EXPECT_EQ(drv.GetState(IDC_PLAY_CENTER).strText, "x:119, y:106, z:900");
        EXPECT_TRUE(drv.GetState(IDC_PLAY_PEAK).bTextFits);

        ASSERT_TRUE(drv.Click(IDC_PLAY_FIRST));
        drv.ProcessEvents();
        EXPECT_EQ(dlg.Frame(), 0u);
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), Expected(0)) << "the first frame";
        EXPECT_EQ(drv.GetState(IDC_PLAY_PEAK).strText.rfind("x:40, y:30, z:800", 0), 0u)
            << "its own labels, not those of the frame shown before";
        ASSERT_TRUE(drv.Click(IDC_PLAY_LAST));
        drv.ProcessEvents();
        EXPECT_EQ(dlg.Frame(), size_t(kFrames - 1));
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), Expected(kFrames - 1)) << "the last";
        EXPECT_TRUE(drv.GetState(IDC_PLAY_POSITION).bTextFits);
        EXPECT_TRUE(g_boxes.empty());
    });
}

TEST_F(PlayerDialogTest, PlayRunsToTheLastFrameAndStops) {
    CPlayerDlg dlg(m_folder, kFrames - 4);
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.ProcessEvents();
        ASSERT_TRUE(drv.Click(IDC_PLAY_PAUSE));
        EXPECT_TRUE(dlg.IsPlaying());
        EXPECT_EQ(drv.GetState(IDC_PLAY_PAUSE).strText, "Pause");
        // The play timer's ticks, as the system would send them: the Windows test driver
        // never lets a dialog's own timers fire, so that no test depends on their timing.
        for (int i = 0; i < kFrames && dlg.IsPlaying(); ++i) {
            // The bound of kFrames ticks ends the loop even if playing does not stop; the check
            // after it then fails instead of the test hanging. From frame 26 there are three
            // frames left to play.
            Message tick;
            tick.message = WM_TIMER;
            tick.wParam = CPlayerDlg::kPlayTimer;
            dlg.Dispatch(tick);
            drv.ProcessEvents();
        }
        EXPECT_FALSE(dlg.IsPlaying());
        EXPECT_EQ(dlg.Frame(), size_t(kFrames - 1));
        EXPECT_EQ(drv.GetState(IDC_PLAY_PAUSE).strText, "Play");
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), Expected(kFrames - 1))
            << "played into the last frame as it is sought";
    });
}

// The player's keys act whichever control has the focus.
TEST_F(PlayerDialogTest, TheKeysStepSeekAndPlay) {
    CPlayerDlg dlg(m_folder, 12);
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.ProcessEvents();
        const Pixels at12 = ViewOf(dlg.ClientImage(), dlg.View());
        drv.PressKey(DriverKey::Right);
        EXPECT_EQ(dlg.Frame(), 13u);
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), Expected(13));
        drv.PressKey(DriverKey::Left);
        EXPECT_EQ(dlg.Frame(), 12u);
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), at12) << "forward then back";
        drv.PressKey(DriverKey::End);
        EXPECT_EQ(dlg.Frame(), size_t(kFrames - 1));
        drv.PressKey(DriverKey::Home);
        EXPECT_EQ(dlg.Frame(), 0u);
        EXPECT_EQ(ViewOf(dlg.ClientImage(), dlg.View()), Expected(0));

        // A second of recorded time: the first frame at least 1000 ms away, or the end.
        const auto secondAway = [&](size_t from, int direction) {
            // Works the target out from the recorded times, apart from the dialog. At 33.3 ms a
            // frame the 30 frames span 965.7 ms, under a second, so here the walk runs into the
            // ends: from frame 1 forward to 29, and from 29 back to 0.
            size_t n = from;
            // n > 0 is tested before stepping down, since a size_t would wrap below zero.
            while ((direction < 0 && n > 0) || (direction > 0 && n + 1 < m_source.Count())) {
                n = direction < 0 ? n - 1 : n + 1;
                if (std::abs(m_source.TimeMs(n) - m_source.TimeMs(from)) >= 1000.0) {
                    break;
                }
            }
            return n;
        };
        ASSERT_TRUE(drv.Click(IDC_PLAY_FORWARD));
        drv.ProcessEvents();
        ASSERT_EQ(dlg.Frame(), 1u);
        drv.PressKey(DriverKey::PageDown);
        EXPECT_EQ(dlg.Frame(), secondAway(1, 1));
        EXPECT_GT(dlg.Frame(), 1u);
        const size_t there = dlg.Frame();
        drv.PressKey(DriverKey::PageUp);
        EXPECT_EQ(dlg.Frame(), secondAway(there, -1));
        EXPECT_LT(dlg.Frame(), there);

        // Space plays and pauses, even with a button focused (which Space would press).
        drv.PressKey(DriverKey::Space);
        EXPECT_TRUE(dlg.IsPlaying());
        EXPECT_EQ(drv.GetState(IDC_PLAY_PAUSE).strText, "Pause");
        drv.PressKey(DriverKey::Space);
        EXPECT_FALSE(dlg.IsPlaying());
        EXPECT_EQ(drv.GetState(IDC_PLAY_PAUSE).strText, "Play");
        EXPECT_TRUE(g_boxes.empty());
    });
}

TEST_F(PlayerDialogTest, AFolderThatCannotBePlayedIsAMessageBox) {
    // SetUp has opened m_source by now, but the dialog is made afterwards, so it is the dialog
    // that meets the gap.
    std::filesystem::remove(std::filesystem::u8path(m_folder) / "images" / "000007.png");
    // The start frame also picks the case: 7 opens the recording with its missing image, 1000 a
    // folder that does not exist.
    for (const size_t start : {size_t(7), size_t(1000)}) {
        g_boxes.clear();
        CPlayerDlg dlg(start == 7 ? m_folder : m_folder + "/nowhere", start);
        RunModalWithDriver(dlg, [&](CDialogDriver& drv) { drv.ProcessEvents(); });
        EXPECT_TRUE(dlg.Failed());
        // Exactly one box for this pass, as g_boxes was cleared above; the fatal check also guards
        // the index below.
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_NE(g_boxes[0].find(start == 7 ? "000007.png, frame 7" : "nowhere: no such folder"),
                  std::string::npos)
            << g_boxes[0];
    }
}

}  // namespace
