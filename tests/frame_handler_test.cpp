/*
 * Runs whole frames through RunFrame against a scripted camera library, recorded dialog items, a
 * hand-set clock and a canvas in memory. The fixture owns these together with the frame state: a
 * test sets the library's answers, runs one or more frames, then reads the call log, the labels,
 * the state or the pixels. State carries over between the frames of a test, which the rate,
 * small-image and pick tests depend on. Picture checks compare the canvas with the display buffer
 * through the mirrored scaling that the view must show.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Records.h"
#include "pipeline/DepthPalette.h"
#include "platform/DrawContext.h"
#include "res/Resource.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/ImageProbe.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDialogItems.h"
#include "ui/DialogFrame.h"

namespace {

// A pixel that still has this colour was not painted. The view's corner lies off the origin, so a
// lost offset shows as a shifted picture.
constexpr COLORREF3 kBack{1, 2, 3};
constexpr int X0 = 20;
constexpr int Y0 = 12;

// Dialog items whose check-box reads also land in the library's call log, so their place
// among the library calls shows.
class CLoggingItems : public CRecordingDialogItems {
public:
    // Logging is skipped while there is no current fake library; the answer comes from the base
    // class either way.
    int IsDlgButtonChecked(int id) const override {
        if (CFakeCameraLibrary::Current() != nullptr) {
            CFakeCameraLibrary::Current()->Log("IsDlgButtonChecked", {id});
        }
        return CRecordingDialogItems::IsDlgButtonChecked(id);
    }
};

// Members are built in declaration order, so img must stay before dc, which is constructed from
// it. The 700 x 520 canvas leaves a margin on all four sides of the 640 x 480 view, so painting
// outside the view can be detected.
class FrameHandlerTest : public ::testing::Test {
protected:
    FrameHandlerTest() : img(700, 520, kBack), dc(img) {
        // Every buffer exists at the start, so frames take the full path; a test that needs one
        // missing resets it.
        for (auto& fb : state.m_frameBuf) {
            fb = AllocFrameBuffer();
        }
        state.view.m_rcView = RECT{X0, Y0, X0 + 640, Y0 + 480};
        UseSmallImage(320, 240);
    }

    // A small image whose left half (small x < sw / 2) is 500 mm and right half unmeasured.
    void UseSmallImage(int sw, int sh) {
        fake.smallWidth = sw;
        fake.smallHeight = sh;
        // Zeroing first clears the previous picture, so only the left half needs writing: at 320 x
        // 240, columns 0 to 159 get 500.
        fake.small.assign(size_t(sw) * size_t(sh), 0);
        for (int y = 0; y < sh; ++y) {
            for (int x = 0; x < sw / 2; ++x) {
                fake.small[size_t(y) * size_t(sw) + size_t(x)] = 500;
            }
        }
    }

    void Frame() { RunFrame(g_cam, state, table, dc, items, clock); }

    // Checks the margin as well as the view. The display buffer must exist, since it is
    // dereferenced without a check.
    bool ViewIsOnlyTheImage() const {
        const FrameBuffer& d = *state.m_frameBuf[kDisplayBuffer];
        const int w = d.header.biWidth, h = d.header.biHeight;
        for (int y = 0; y < img.Height(); ++y) {
            for (int x = 0; x < img.Width(); ++x) {
                const int vx = x - X0, vy = y - Y0;
                COLORREF3 want = kBack;
                if (vx >= 0 && vx < 640 && vy >= 0 && vy < 480) {
                    // The view is mirrored left to right but not top to bottom. At w = 640, vx = 0
                    // reads column 639; at w = 320, vx = 639 reads 319 - 319 = 0.
                    const size_t p =
                        size_t(vy * h / 480) * size_t(w) + size_t(w - 1 - vx * w / 640);
                    // The buffer stores blue first, so the channels are swapped here. Rows are
                    // taken as 3 * w bytes without padding, which fits widths 640 and 320 because
                    // 1920 and 960 are multiples of 4.
                    want = COLORREF3{d.pixels[3 * p + 2], d.pixels[3 * p + 1], d.pixels[3 * p]};
                }
                if (!Same(img.GetPixel(x, y), want)) {
                    return false;
                }
            }
        }
        return true;
    }

    CFakeCameraLibrary fake;
    FrameState state;
    DepthTable table;
    CClientImage img;
    CDrawContext dc;
    CLoggingItems items;
    CManualClock clock;
};

TEST_F(FrameHandlerTest, OneFrameCallsTheLibraryInOrder) {
    // A valid record and a count of 1 carry the frame into the overlay, which is why
    // ZOLV_IsNearObject and ZOLV_GetObject end the expected list; a frame without a tracking count
    // does not reach them.
    PeakInfo rec{};
    rec.valid[0] = 1;
    rec.peak[0] = Point3f{100.0f, 100.0f, 500.0f};
    rec.center[0] = Point3f{110.0f, 110.0f, 520.0f};
    fake.peakRecords = {rec};
    fake.SetResult("ZOLV_GetPeakPos", 1);
    Frame();
    const std::vector<std::string> want{
        "ZOLV_GetPeakPos",    "ZOLV_GetImage",     "ZOLV_GetDeviceInfo", "ZOLV_GetSmallImageW",
        "IsDlgButtonChecked", "ZOLV_IsNearObject", "ZOLV_GetObject"};
    EXPECT_EQ(fake.CallNames(), want);
    const auto& calls = fake.Calls();
    // Ends the test on a wrong number of calls, before the entries are indexed.
    ASSERT_EQ(calls.size(), want.size());
    EXPECT_NE(calls[0].args[0], 0);
    const std::vector<intptr_t>& image = calls[1].args;
    // The library has to be handed the frame state's own source buffer, so the pointer itself is
    // compared.
    EXPECT_EQ(image[0], reinterpret_cast<intptr_t>(state.m_frameBuf[kSourceBuffer].get()));
    EXPECT_EQ(image[1], 8);
    EXPECT_EQ(image[2], 0);
    EXPECT_EQ(image[3], 0);
    EXPECT_EQ(image[4], 0);
    EXPECT_NE(image[5], 0);
    EXPECT_EQ(image[6], 0);
    EXPECT_EQ(image[7], 0);
    EXPECT_EQ(calls[2].args[0], 0);
    EXPECT_NE(calls[2].args[1], 0);
    EXPECT_EQ(calls[4].args[0], IDC_DEPTH_RGB);
    // The overlay ran with this frame's record.
    EXPECT_EQ(items.Text(IDC_CENTER_POINT), "x:110, y:110, z:520");
}

// The small image outlives its frame only as the frame handler's copy of it.
TEST_F(FrameHandlerTest, EachFrameCopiesItsSmallImageForTheDepthTip) {
    ASSERT_TRUE(state.m_smallCopy.Allocate());
    Frame();
    uint16_t v = 0;
    ASSERT_TRUE(state.m_smallCopy.At(0, 0, &v));
    EXPECT_EQ(v, 500);
    ASSERT_TRUE(state.m_smallCopy.At(319, 239, &v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(state.m_smallCopy.Scale(), 2);

    // The next frame's image replaces it, in whichever view.
    state.view.m_bShowRaw = 1;
    // The length is kept, so the samples still match the 320 x 240 size set by the fixture.
    fake.small.assign(fake.small.size(), 1500);
    Frame();
    ASSERT_TRUE(state.m_smallCopy.At(319, 239, &v));
    EXPECT_EQ(v, 1500);

    // A frame without a small image keeps the last copy, as the view keeps its picture.
    fake.RemoveEntry("ZOLV_GetSmallImageW");
    Frame();
    ASSERT_TRUE(state.m_smallCopy.At(319, 239, &v));
    EXPECT_EQ(v, 1500);
}

TEST_F(FrameHandlerTest, NoEntriesAtAllStillPaintsAndKeepsTheRate) {
    // Empties the table after the fixture is set up, so a frame has no library function to call
    // but still reads the check box and counts towards the rate.
    g_cam = CameraApi{};
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    // The first ten frames close a count at the clock's starting reading. The next ten end 250 ms
    // later, which gives 10 * 1000 / 250 = 40.
    clock.Set(250);
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    // Only the check-box reads remain in the log.
    EXPECT_EQ(fake.CallCount("IsDlgButtonChecked"), 20);
    EXPECT_EQ(fake.Calls().size(), 20u);
    EXPECT_EQ(items.Text(IDC_FPS), "40");
    EXPECT_FALSE(items.HasText(IDC_PEAK_POINT));
}

// Clock readings in milliseconds before and after ten frames. The text is 10000 / elapsed in whole
// numbers: 500 gives 20, 333 gives 30 and 20000 gives 0. An elapsed time of zero or less leaves
// the label alone.
struct RateCase {
    int start;
    int end;
    const char* text;  // empty: the label keeps its text
};

class FrameRateTest : public FrameHandlerTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(FrameRateTest, TenthFrameShowsTheRate) {
    const RateCase rc = GetParam();
    items.SetDlgItemText(IDC_FPS, "old");
    state.rate.m_nLastClock = rc.start;
    clock.Set(rc.end);
    for (int i = 0; i < 9; ++i) {
        Frame();
    }
    EXPECT_EQ(items.Text(IDC_FPS), "old");
    EXPECT_EQ(state.rate.m_nFrameCount, 9);
    Frame();
    EXPECT_EQ(items.Text(IDC_FPS), *rc.text != 0 ? rc.text : "old");
    // The count and the clock restart even when no rate was shown, so one unusable interval does
    // not distort the next.
    EXPECT_EQ(state.rate.m_nFrameCount, 0);
    EXPECT_EQ(state.rate.m_nLastClock, rc.end);
}

// From INT_MAX - 99 to INT_MIN + 400 is 99 + 1 + 400 = 500 ms once the difference wraps. Readings
// 2^31 apart wrap to INT_MIN, which is negative, so no rate is written.
INSTANTIATE_TEST_SUITE_P(Elapsed, FrameRateTest,
                         ::testing::Values(RateCase{1000, 1500, "20"}, RateCase{0, 333, "30"},
                                           RateCase{0, 1, "10000"}, RateCase{0, 20000, "0"},
                                           RateCase{700, 700, ""}, RateCase{700, 600, ""},
                                           // Across the tick count's wrap: 500 ms.
                                           RateCase{INT_MAX - 99, INT_MIN + 400, "20"},
                                           // Half a wrap apart reads as going back.
                                           RateCase{INT_MIN, 0, ""}, RateCase{0, INT_MIN, ""}));

TEST_F(FrameHandlerTest, NoTrackingCountPaintsOnlyTheImage) {
    // The record and the object list are filled as if tracking had succeeded, so a mark or a label
    // would show that the count had been ignored.
    PeakInfo rec{};
    rec.valid[0] = 1;
    rec.valid[1] = 1;
    rec.box[0] = RECT{10, 20, 30, 40};
    rec.peak[0] = Point3f{100.0f, 100.0f, 500.0f};
    fake.peakRecords = {rec};
    fake.objects = {RECT{10, 20, 30, 40}};
    fake.SetResult("ZOLV_GetObject", 1);
    for (const int count : {0, -1, INT_MIN}) {
        fake.SetResult("ZOLV_GetPeakPos", count);
        Frame();
        EXPECT_FALSE(items.HasText(IDC_PEAK_POINT)) << count;
        EXPECT_FALSE(items.HasText(IDC_CENTER_POINT)) << count;
        // The call log is not cleared between rounds, so zero here covers the earlier counts too.
        EXPECT_EQ(fake.CallCount("ZOLV_IsNearObject"), 0) << count;
        EXPECT_EQ(fake.CallCount("ZOLV_GetObject"), 0) << count;
        EXPECT_EQ(state.trail.m_nTraceHead, 1) << count;
        EXPECT_TRUE(ViewIsOnlyTheImage()) << count;
    }
}

struct SizeCase {
    int srcW, srcH, sw, sh;
};

class DisplaySizeTest : public FrameHandlerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DisplaySizeTest, SourceFillsTheWholeViewMirrored) {
    const SizeCase sc = GetParam();
    UseSmallImage(sc.sw, sc.sh);
    // Plays the library's part of writing the picture size into the buffer's header; the view must
    // follow that size and still be filled completely.
    fake.onGetImage = [sc](void* buffer) {
        auto* fb = static_cast<FrameBuffer*>(buffer);
        fb->header.biWidth = sc.srcW;
        fb->header.biHeight = sc.srcH;
    };
    Frame();
    EXPECT_TRUE(ViewIsOnlyTheImage());
    // Small columns below sw / 2 hold 500 and the rest hold 0, which is shown white. Mirrored, the
    // coloured half covers view columns 320 to 639: with 320 source columns, view column 320 reads
    // 319 - 160 = 159, the last coloured one.
    const COLORREF3 nearest{DepthPalette[500].red, DepthPalette[500].green, DepthPalette[500].blue};
    const COLORREF3 white{255, 255, 255};
    // Small column 0 is at the right edge; the coloured left half ends exactly at the middle.
    EXPECT_TRUE(Same(img.GetPixel(X0 + 639, Y0), nearest));
    EXPECT_TRUE(Same(img.GetPixel(X0 + 320, Y0 + 479), nearest));
    EXPECT_TRUE(Same(img.GetPixel(X0 + 319, Y0 + 479), white));
    EXPECT_TRUE(Same(img.GetPixel(X0, Y0), white));
    EXPECT_TRUE(Same(img.GetPixel(X0 - 1, Y0), kBack));
    EXPECT_TRUE(Same(img.GetPixel(X0 + 640, Y0 + 479), kBack));
    EXPECT_TRUE(Same(img.GetPixel(X0, Y0 + 480), kBack));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisplaySizeTest,
                         ::testing::Values(SizeCase{640, 480, 320, 240},
                                           SizeCase{320, 240, 160, 120}));

TEST_F(FrameHandlerTest, PickedDepthGoesToTheSegmentLabel) {
    state.view.m_bShowSegment = 1;
    state.pick.m_ptSelect = POINT{10, 20};
    state.pick.m_bPickPending = 1;
    // The picked point counts from the view's corner, and the view is mirrored at twice the small
    // image's size: x = 10 leads to column 319 - 10 / 2 = 314 and y = 20 to row 10.
    fake.small[size_t(10) * 320 + 314] = 1234;
    Frame();
    EXPECT_EQ(items.Text(IDC_SEGMENT_DEPTH), "1234");
    EXPECT_EQ(state.pick.m_bPickPending, 0);
    Frame();  // nothing pending: the label is not rewritten
    EXPECT_EQ(items.Writes(), 1);
}

TEST_F(FrameHandlerTest, MissingBuffersSkipWhatNeedsThem) {
    // The valid flags stay zero, so the record supplies the label's text without putting marks
    // over the image, and the pixel check below can hold.
    PeakInfo rec{};
    rec.center[0] = Point3f{1.0f, 2.0f, 3.0f};
    fake.peakRecords = {rec};
    fake.SetResult("ZOLV_GetPeakPos", 1);

    state.m_frameBuf[kSourceBuffer].reset();
    Frame();
    EXPECT_EQ(fake.CallCount("ZOLV_GetImage"), 0);
    EXPECT_EQ(items.Text(IDC_CENTER_POINT), "x:1, y:2, z:3");
    // The display buffer is still shown, as it was.
    EXPECT_TRUE(ViewIsOnlyTheImage());

    // ViewIsOnlyTheImage needs the display buffer, so this frame is drawn on a fresh canvas, where
    // background left inside the view shows that no picture was painted there.
    for (auto& fb : state.m_frameBuf) {
        fb.reset();
    }
    CClientImage fresh(700, 520, kBack);
    CDrawContext fdc(fresh);
    RunFrame(g_cam, state, table, fdc, items, clock);
    EXPECT_EQ(fake.CallCount("ZOLV_GetImage"), 0);
    // One call for each of the two frames: the small image is fetched even when there is no buffer
    // to draw it into.
    EXPECT_EQ(fake.CallCount("ZOLV_GetSmallImageW"), 2);
    EXPECT_TRUE(Same(fresh.GetPixel(X0 + 100, Y0 + 100), kBack));
}

}  // namespace
