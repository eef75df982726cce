// The player's frame core on a small recording this test writes: a frame looks the same however
// it is reached (played through, sought, stepped back), its trail holds the peaks of the frames
// before it as the viewer's overlay pushed them (the refetched record of a near-object frame
// included), and a frame whose images cannot be read is named without spoiling the others. The
// command line read into what to show, or refused with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "pipeline/Overlay.h"
#include "platform/DrawContext.h"
#include "recording/RecFile.h"
#include "recording/RecFormat.h"
#include "recording/RecNaming.h"
#include "recording/RecPng.h"
#include "tests/player/TestRecording.h"
#include "tests/support/TestSystem.h"
#include "zolvplay/FramePlayer.h"
#include "zolvplay/FrameSource.h"
#include "zolvplay/PlayCommand.h"
#include "zolvplay/RecordedCamera.h"

namespace {

// A 640 by 480 view inside the 664 by 500 test image, leaving 12 pixels free left, right and below
// and 8 above; a stroke outside the view lands in that border and takes part in the picture
// comparisons.
constexpr RECT kView{12, 8, 652, 488};
constexpr COLORREF3 kTrailColour{255, 255, 0};

using Pixels = std::vector<uint8_t>;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = WriteTestRecording();
        ASSERT_FALSE(m_folder.empty());
        std::string err;
        ASSERT_TRUE(m_source.Open(m_folder, &err)) << err;
        ASSERT_EQ(m_source.Count(), size_t(kFrames));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::u8path(m_folder), ec);
    }

    // Frame n drawn by player into a fresh client image.
    static Pixels Show(CFramePlayer& player, size_t n, FrameLabels* labels = nullptr) {
        // A fresh image each time, filled with an unusual colour, so a frame has to be painted
        // from the player's own state and a spot left unpainted shows. The whole buffer is
        // returned, border included.
        CClientImage image(664, 500, COLORREF3{1, 2, 3});
        CDrawContext dc(image);
        FrameLabels shown;
        std::string err;
        EXPECT_TRUE(player.ShowFrame(n, dc, &shown, &err)) << err;
        if (labels != nullptr) {
            *labels = shown;
        }
        return Pixels(image.Data(), image.Data() + size_t(image.Stride()) * size_t(image.Height()));
    }

    void StartPlayer(CFramePlayer& player) {
        std::string err;
        ASSERT_TRUE(player.Init(&err)) << err;
        player.View().m_rcView = kView;
    }

    std::string m_folder;
    CFrameSource m_source;
};

// One player runs through all frames in order and its pictures are the reference; others jump
// straight to a frame, step on, step back and redraw it, and must match byte for byte.
TEST_F(PlayerTest, AFrameLooksTheSameHoweverItIsReached) {
    CFramePlayer played(m_source);
    StartPlayer(played);
    std::vector<Pixels> through;
    for (size_t n = 0; n < size_t(kFrames); ++n) {
        through.push_back(Show(played, n));
    }
    // The trail differs between frames, so equal pictures are no accident.
    EXPECT_NE(through[25], through[26]);
    // Among them are both ends, the frame before the depth range changes (8, stepping on to 9),
    // and the frames around the near object at 20, which has a second record.
    for (const size_t n : {size_t(0), size_t(1), size_t(8), size_t(19), size_t(kNearFrame),
                           size_t(21), size_t(27), size_t(kFrames - 1)}) {
        CFramePlayer sought(m_source);
        StartPlayer(sought);
        EXPECT_EQ(Show(sought, n), through[n]) << "sought to frame " << n;
        if (n + 1 < size_t(kFrames)) {
            EXPECT_EQ(Show(sought, n + 1), through[n + 1]) << "stepped on to frame " << n + 1;
            EXPECT_EQ(Show(sought, n), through[n]) << "stepped back to frame " << n;
        }
        // The same frame twice running: pushing its peak a second time could drive an older one
        // out of the trail.
        EXPECT_EQ(Show(sought, n), through[n]) << "frame " << n << " shown again";
    }
}

// Draws each chosen frame with and without the trail and looks at one pixel for each earlier peak:
// yellow where the trail should reach, the same as without it elsewhere.
TEST_F(PlayerTest, TheTrailHoldsThePeaksOfTheFramesBefore) {
    for (const int n : {kFrames - 1, kNearFrame + 2, 5}) {
        CFramePlayer withTrail(m_source);
        StartPlayer(withTrail);
        CFramePlayer without(m_source);
        StartPlayer(without);
        without.View().m_bShowTrace = 0;
        const Pixels on = Show(withTrail, size_t(n));
        const Pixels off = Show(without, size_t(n));
        // The viewer's trail: the newest kTraceSlots - 2 peaks pushed, frame n's own included.
        std::vector<int> pushed;
        // Walks back from frame n, newest first. Untracked frames push nothing and so use up no
        // slot: for n = 5 the order is 5, 4, 2, 1, 0, cut off where the slots run out.
        for (int i = n; i >= 0 && pushed.size() < size_t(kTraceSlots - 2); --i) {
            if (Tracks(i)) {
                pushed.push_back(i);
            }
        }
        auto at = [&](const Pixels& px, int i) {
            // TrackedRecord, not FirstRecord, so for frame 20 the mark is looked for at the
            // refetched peak, 200, 150.
            const PeakInfo p = TrackedRecord(i);
            const POINT pt = MapToView(p.peak[0].x, p.peak[0].y);
            // A trail square's corner pixel, beside the frame's own marker.
            const size_t x = size_t(kView.left + pt.x - 2);
            const size_t y = size_t(kView.top + pt.y - 2);
            // The image is 664 pixels wide at three bytes each, 1992 bytes a row, a multiple of
            // four, so rows aligned to four bytes need no padding. The bytes run blue, green, red.
            const size_t o = (y * 664 + x) * 3;
            return COLORREF3{px[o + 2], px[o + 1], px[o]};
        };
        for (int i = 0; i < n; ++i) {
            const bool bInTrail = std::find(pushed.begin(), pushed.end(), i) != pushed.end();
            const COLORREF3 c = at(on, i);
            const COLORREF3 d = at(off, i);
            if (bInTrail) {
                EXPECT_TRUE(c.r == kTrailColour.r && c.g == kTrailColour.g && c.b == kTrailColour.b)
                    << "frame " << n << ": no trail at the peak of frame " << i;
            } else {
                // Covers untracked frames too: their record still holds a position, 49, 36 for
                // frame 3, so a peak pushed for one by mistake would show there.
                EXPECT_TRUE(c.r == d.r && c.g == d.g && c.b == d.b)
                    << "frame " << n << ": the peak of frame " << i << " left a mark";
            }
        }
        EXPECT_NE(on, off) << "frame " << n << " shows a trail";
    }
}

TEST_F(PlayerTest, ANearObjectShowsTheRecordFetchedAgain) {
    CFramePlayer player(m_source);
    StartPlayer(player);
    FrameLabels labels;
    Show(player, kNearFrame, &labels);
    ASSERT_TRUE(labels.bPoints);
    // The first record of frame 20 would have read 100, 70, 820.
    EXPECT_EQ(std::string(labels.points.peakPoint).rfind("x:200, y:150, z:777", 0), 0u)
        << labels.points.peakPoint;
    Show(player, kNearFrame + 1, &labels);
    EXPECT_EQ(std::string(labels.points.peakPoint).rfind("x:103, y:72, z:821", 0), 0u)
        << labels.points.peakPoint;
    Show(player, 3, &labels);
    EXPECT_FALSE(labels.bPoints) << "a frame that tracks nothing keeps the labels";
    // As the viewer's labels kept them: frame 2's, however frame 3 was reached.
    CFramePlayer sought(m_source);
    StartPlayer(sought);
    EXPECT_EQ(sought.Points(), nullptr) << "nothing shown yet";
    // One player comes to frame 3 from later frames, the other has shown nothing, yet both must
    // report frame 2's points, 40 + 6, 30 + 4, 802. Holding on to the last labels shown would
    // leave the first player with frame 21's.
    for (CFramePlayer* p : {&player, &sought}) {
        Show(*p, 3, &labels);
        ASSERT_NE(p->Points(), nullptr);
        EXPECT_EQ(std::string(p->Points()->peakPoint).rfind("x:46, y:34, z:802", 0), 0u)
            << p->Points()->peakPoint;
        EXPECT_EQ(std::string(p->Points()->centerPoint), "x:56, y:64, z:900");
    }
}

TEST_F(PlayerTest, AFrameWithoutItsImagesIsNamedAndTheOthersPlay) {
    // Drawn while the images are complete, for comparison with frame 6 after the failure.
    CFramePlayer reference(m_source);
    StartPlayer(reference);
    const Pixels six = Show(reference, 6);

    // The source is already open, so the gap is met when the frame is shown.
    std::filesystem::remove(std::filesystem::u8path(m_folder) / "images" / "000005.png");
    CFramePlayer player(m_source);
    StartPlayer(player);
    CClientImage image(664, 500, COLORREF3{1, 2, 3});
    CDrawContext dc(image);
    FrameLabels labels;
    std::string err;
    EXPECT_FALSE(player.ShowFrame(5, dc, &labels, &err));
    EXPECT_NE(err.find("000005.png"), std::string::npos) << err;
    EXPECT_NE(err.find("frame 5"), std::string::npos) << err;
    EXPECT_EQ(Show(player, 6), six) << "the trail comes from the records, not the images";
    EXPECT_FALSE(player.ShowFrame(kFrames, dc, &labels, &err)) << "past the last frame";
}

TEST_F(PlayerTest, TheSessionsSettingsAreTheOnesItHadAtEachFrame) {
    const DepthTable table = m_source.Table();
    EXPECT_EQ(table.m_nZdType, 3) << "the table loaded last";
    // 7 * 3 from the second table; the first would give 5.
    EXPECT_EQ(table.m_zdTable[7], 21);
    EXPECT_EQ(table.m_zdTable[rec::kZdEntries - 1], (rec::kZdEntries - 1) * 3);
    EXPECT_EQ(m_source.DepthRangeAt(0), 2000) << "the viewer's start value";
    EXPECT_EQ(m_source.DepthRangeAt(kRangeFrame - 1), 2000);
    EXPECT_EQ(m_source.DepthRangeAt(kRangeFrame), 1500);
    EXPECT_EQ(m_source.DepthRangeAt(kFrames - 1), 1500);
    EXPECT_NEAR(m_source.TimeMs(3), 99.9, 1e-9) << "since the first frame";
}

TEST(RecordedEntries, WithNoFrameInPlaceTheyAnswerNothing) {
    const CameraApi& cam = RecordedEntries();
    PeakInfo peak;
    // Filled with a nonzero pattern first, so a call that left the record alone would not pass for
    // one that zeroed it. The 7s in w and h serve the same end.
    std::memset(&peak, 0x5a, sizeof peak);
    EXPECT_EQ(cam.ZOLV_GetPeakPos(&peak), 0);
    EXPECT_EQ(peak.valid[0], 0) << "the record is zeroed";
    int w = 7;
    int h = 7;
    EXPECT_EQ(cam.ZOLV_GetSmallImageW(&w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(cam.ZOLV_IsNearObject(), 0);
    RECT rects[2]{};
    EXPECT_EQ(cam.ZOLV_GetObject(rects, 2), 0);
    EXPECT_EQ(cam.InitZolvCam, nullptr) << "the player opens no camera";
}

}  // namespace

namespace {

TEST(PlayCommand, ArgumentsAreReadOrRefusedWithTheirReason) {
    // nFrame, snapshot and folder are compared when bOk is true, reason when it is false; the
    // fields a row does not use hold fillers.
    struct Case {
        std::vector<std::string> args;
        bool bOk;
        size_t nFrame;
        const char* snapshot;
        const char* folder;
        const char* reason;  // part of the line when refused
    };
    // Signs are refused though strtoul would take both and turn -1 into a huge number; a number
    // too large for size_t is refused as well. The options may stand before or after the folder.
    const Case cases[] = {
        {{"rec"}, true, 0, "", "rec", ""},
        {{"--frame", "12", "--snapshot", "out.png", "rec"}, true, 12, "out.png", "rec", ""},
        {{"rec", "--snapshot", "a b.png", "--frame", "0"}, true, 0, "a b.png", "rec", ""},
        {{"--frame", "-1", "rec"}, false, 0, "", "", "-1"},
        {{"--frame", "+3", "rec"}, false, 0, "", "", "+3"},
        {{"--frame", "3x", "rec"}, false, 0, "", "", "3x"},
        {{"--frame", "", "rec"}, false, 0, "", "", "frame number"},
        {{"--frame", "99999999999999999999999999", "rec"}, false, 0, "", "", "frame number"},
        {{"--frame", "1", "--frame", "2", "rec"}, false, 0, "", "", "twice"},
        {{"rec", "--frame"}, false, 0, "", "", "needs a value"},
        {{"--snapshot", "", "rec"}, false, 0, "", "", "file name"},
        {{"--fast", "rec"}, false, 0, "", "", "--fast"},
        {{"a", "b"}, false, 0, "", "", "one folder"},
        {{"--frame", "2"}, false, 0, "", "", "no folder"},
    };
    for (const Case& c : cases) {
        // Made new for each row, so values left out, such as the frame in the first row, are
        // compared with the defaults and not with the row before.
        PlayCommand cmd;
        std::string err;
        const bool ok = ParsePlayCommand(c.args, &cmd, &err);
        const std::string name = c.args.empty() ? std::string() : c.args[0] + " ...";
        ASSERT_EQ(ok, c.bOk) << name << ": " << err;
        if (ok) {
            EXPECT_EQ(cmd.nFrame, c.nFrame) << name;
            EXPECT_EQ(cmd.snapshot, c.snapshot) << name;
            EXPECT_EQ(cmd.folder, c.folder) << name;
        } else {
            EXPECT_NE(err.find(c.reason), std::string::npos) << name << ": " << err;
        }
    }
    PlayCommand cmd;
    std::string err;
    // Help is accepted with an unknown option after it and no folder, though the table above shows
    // both refused without it.
    ASSERT_TRUE(ParsePlayCommand({"--help", "--nonsense"}, &cmd, &err));
    EXPECT_TRUE(cmd.bHelp);
    ASSERT_TRUE(ParsePlayCommand({"--version"}, &cmd, &err));
    EXPECT_TRUE(cmd.bVersion);
}

}  // namespace
