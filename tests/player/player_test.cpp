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
#include "tests/support/TestSystem.h"
#include "zolvplay/FramePlayer.h"
#include "zolvplay/FrameSource.h"
#include "zolvplay/PlayCommand.h"
#include "zolvplay/RecordedCamera.h"

namespace {

constexpr int kFrames = 30;
constexpr int kNearFrame = 20;  // a near object whose record the fetch asks for again
constexpr int kRangeFrame = 9;  // the first frame after the depth range was set to 1500 mm
constexpr RECT kView{12, 8, 652, 488};
constexpr COLORREF3 kTrailColour{255, 255, 0};

// Frames with i % 7 == 3 track nothing; the others one object moving right and down.
bool Tracks(int i) {
    return i % 7 != 3;
}

PeakInfo FirstRecord(int i) {
    PeakInfo p{};
    p.valid[0] = 1;
    p.peak[0] = Point3f{40.0f + 3.0f * float(i), 30.0f + 2.0f * float(i), 800.0f + float(i)};
    p.center[0] = Point3f{50.0f + 3.0f * float(i), 60.0f + 2.0f * float(i), 900.0f};
    p.area[0] = RECT{30 + 3 * i, 20, 70 + 3 * i, 90};
    if (i == kNearFrame) {
        p.center[0].y = 0.0f;  // the viewer's rule: fetch the record again
    }
    return p;
}

PeakInfo SecondRecord() {
    PeakInfo p{};
    p.valid[0] = 1;
    p.peak[0] = Point3f{200.0f, 150.0f, 777.0f};
    p.center[0] = Point3f{210.0f, 170.0f, 888.0f};
    return p;
}

// The peak the overlay pushes for frame i.
PeakInfo TrackedRecord(int i) {
    return i == kNearFrame ? SecondRecord() : FirstRecord(i);
}

template <typename T>
void PutBytes(rec::PeakBytes& bytes, const T& value) {
    static_assert(sizeof(T) == sizeof(rec::PeakBytes));
    std::memcpy(bytes.data(), &value, sizeof value);
}

bool WritePng(const std::string& folder, const std::string& name, const std::vector<uint16_t>& px,
              int w, int h) {
    std::vector<uint8_t> png;
    std::string err;
    return rec::EncodePng(reinterpret_cast<const uint8_t*>(px.data()), w, h,
                          rec::EPixelFormat::Gray16, false, 1, &png, &err) &&
           rec::WriteWholeFile(rec::JoinPath(folder, name), png.data(), png.size(), false, &err);
}

rec::FrameRecord MakeFrame(int i) {
    rec::FrameRecord fr;
    fr.nFrame = i;
    fr.fTimeMs = 1000.0 + 33.3 * i;
    fr.bPeak = true;
    fr.nPeakResult = Tracks(i) ? 1 : 0;
    PutBytes(fr.peak, FirstRecord(i));
    if (i == kNearFrame) {
        fr.bNear = true;
        fr.nNear = 1;
        fr.bPeak2 = true;
        fr.nPeak2Result = 1;
        PutBytes(fr.peak2, SecondRecord());
    }
    fr.image.bCalled = true;
    fr.image.nResult = 1;
    fr.image.nMode = 8;
    fr.image.nOut = i;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 640;
    h.biHeight = 480;
    h.biBitCount = 16;
    std::memcpy(fr.image.header.data(), &h, sizeof h);
    fr.image.png = rec::FrameFileName("images", i);
    fr.small.bCalled = true;
    fr.small.bNull = false;
    fr.small.nWidth = 320;
    fr.small.nHeight = 240;
    fr.small.png = rec::FrameFileName("depth", i);
    fr.bObjects = true;
    fr.nObjectsCapacity = 2;
    fr.nObjectsResult = 1;
    fr.rects = {{20, 20, 60 + i, 100}};
    return fr;
}

// Writes the recording; each frame's depth a slope that moves with the frame.
std::string WriteRecording() {
    const std::string folder = MakeTempDir();
    std::string err;
    if (folder.empty() || !rec::MakeFolder(rec::JoinPath(folder, "images"), &err) ||
        !rec::MakeFolder(rec::JoinPath(folder, "depth"), &err)) {
        return {};
    }
    rec::SessionRecord session;
    session.nFrames = kFrames;
    session.bComplete = true;
    // Both tables; the QVGA one was loaded last.
    session.zdTables[0] = rec::ZdAnswer{2, std::vector<int32_t>(rec::kZdEntries, 5)};
    session.zdTables[1] = rec::ZdAnswer{3, std::vector<int32_t>(rec::kZdEntries, 0)};
    for (int i = 0; i < rec::kZdEntries; ++i) {
        session.zdTables[1].entries[size_t(i)] = i * 3;
    }
    session.calls["ZOLV_LoadZDTable"] = rec::CallAnswer{{1}, 3, {}};
    std::string lines;
    for (int i = 0; i < kFrames; ++i) {
        const rec::FrameRecord fr = MakeFrame(i);
        if (i == kRangeFrame) {  // the depth slider moved just before this frame
            lines += rec::CallToJsonLine(
                rec::CallEvent{"ZOLV_SetDepthRange", fr.fTimeMs - 1.0, {{200, 1500}, 1, {}}});
        }
        lines += rec::FrameToJsonLine(fr);
        std::vector<uint16_t> small(320 * 240);
        std::vector<uint16_t> image(640 * 480);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const auto mm = uint16_t(500 + 2 * x + y + 10 * i);
                image[size_t(y) * 640 + size_t(x)] = mm;
                small[size_t(y / 2) * 320 + size_t(x / 2)] = mm;
            }
        }
        if (!WritePng(folder, fr.image.png, image, 640, 480) ||
            !WritePng(folder, fr.small.png, small, 320, 240)) {
            return {};
        }
    }
    const std::string json = rec::SessionToJson(session);
    if (!rec::WriteWholeFile(rec::JoinPath(folder, rec::kSessionFile), json.data(), json.size(),
                             false, &err) ||
        !rec::WriteWholeFile(rec::JoinPath(folder, rec::kFramesFile), lines.data(), lines.size(),
                             false, &err)) {
        return {};
    }
    return folder;
}

using Pixels = std::vector<uint8_t>;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = WriteRecording();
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

TEST_F(PlayerTest, AFrameLooksTheSameHoweverItIsReached) {
    CFramePlayer played(m_source);
    StartPlayer(played);
    std::vector<Pixels> through;
    for (size_t n = 0; n < size_t(kFrames); ++n) {
        through.push_back(Show(played, n));
    }
    // The trail differs between frames, so equal pictures are no accident.
    EXPECT_NE(through[25], through[26]);
    for (const size_t n : {size_t(0), size_t(1), size_t(8), size_t(19), size_t(kNearFrame),
                           size_t(21), size_t(27), size_t(kFrames - 1)}) {
        CFramePlayer sought(m_source);
        StartPlayer(sought);
        EXPECT_EQ(Show(sought, n), through[n]) << "sought to frame " << n;
        if (n + 1 < size_t(kFrames)) {
            EXPECT_EQ(Show(sought, n + 1), through[n + 1]) << "stepped on to frame " << n + 1;
            EXPECT_EQ(Show(sought, n), through[n]) << "stepped back to frame " << n;
        }
        EXPECT_EQ(Show(sought, n), through[n]) << "frame " << n << " shown again";
    }
}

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
        for (int i = n; i >= 0 && pushed.size() < size_t(kTraceSlots - 2); --i) {
            if (Tracks(i)) {
                pushed.push_back(i);
            }
        }
        auto at = [&](const Pixels& px, int i) {
            const PeakInfo p = TrackedRecord(i);
            const POINT pt = MapToView(p.peak[0].x, p.peak[0].y);
            // A trail square's corner pixel, beside the frame's own marker.
            const size_t x = size_t(kView.left + pt.x - 2);
            const size_t y = size_t(kView.top + pt.y - 2);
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
    EXPECT_EQ(std::string(labels.points.peakPoint).rfind("x:200, y:150, z:777", 0), 0u)
        << labels.points.peakPoint;
    Show(player, kNearFrame + 1, &labels);
    EXPECT_EQ(std::string(labels.points.peakPoint).rfind("x:103, y:72, z:821", 0), 0u)
        << labels.points.peakPoint;
    Show(player, 3, &labels);
    EXPECT_FALSE(labels.bPoints) << "a frame that tracks nothing keeps the labels";
}

TEST_F(PlayerTest, AFrameWithoutItsImagesIsNamedAndTheOthersPlay) {
    CFramePlayer reference(m_source);
    StartPlayer(reference);
    const Pixels six = Show(reference, 6);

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
    struct Case {
        std::vector<std::string> args;
        bool bOk;
        size_t nFrame;
        const char* snapshot;
        const char* folder;
        const char* reason;  // part of the line when refused
    };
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
    ASSERT_TRUE(ParsePlayCommand({"--help", "--nonsense"}, &cmd, &err));
    EXPECT_TRUE(cmd.bHelp);
    ASSERT_TRUE(ParsePlayCommand({"--version"}, &cmd, &err));
    EXPECT_TRUE(cmd.bVersion);
}

}  // namespace
