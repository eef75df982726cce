/*
 * Checks the overlay drawn over a camera image by comparing exact pixel sets, label texts and
 * stored state. The first tests take the coordinate mapping and the trail ring on their own; the
 * rest use a fixture that passes a record through the fetch step, draws into an in-memory image
 * and stores two labels. The record is written back after each draw, and the trail and selection
 * carry over between draws, so cases that need a clean start build a new image or state. Expected
 * positions follow from view x = 2 * (319 - x) and view y = 2 * y, plus the view's offset.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "camera/Records.h"
#include "pipeline/FrameFetch.h"
#include "pipeline/Overlay.h"
#include "platform/DrawContext.h"
#include "res/Resource.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/ImageProbe.h"
#include "tests/support/RecordingDialogItems.h"

namespace {

// Each kind of mark has its own colour, so a test can pick one kind out of the image with
// PixelsOf: cyan for boxes and areas, blue for object boxes, kPeak for the peak marker, red for
// the arrow and centre marker, yellow for trail dots. kBack equals none of them, so untouched
// pixels are not taken for a mark.
constexpr COLORREF3 kBack{1, 2, 3};
constexpr COLORREF3 kBlue{0, 0, 255};
constexpr COLORREF3 kCyan{0, 255, 255};
constexpr COLORREF3 kPeak{87, 135, 215};
constexpr COLORREF3 kRed{255, 0, 0};
constexpr COLORREF3 kYellow{255, 255, 0};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One-pixel frame of a half-open rectangle: columns l to r - 1, rows t to b - 1. Corners are
// inserted twice and the set keeps one of each, so Outline(598, 52, 638, 92) holds 4 * 40 - 4 =
// 156 pixels.
PixelSet Outline(int l, int t, int r, int b) {
    PixelSet s;
    for (int x = l; x < r; ++x) {
        s.insert({x, t});
        s.insert({x, b - 1});
    }
    for (int y = t; y < b; ++y) {
        s.insert({l, y});
        s.insert({r - 1, y});
    }
    return s;
}

// Filled rectangle with the same half-open edges: from c - 2 to c + 2 it is four pixels wide, the
// last one at c + 1.
PixelSet Square(int l, int t, int r, int b) {
    PixelSet s;
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            s.insert({x, y});
        }
    }
    return s;
}

// The view sits at (X0, Y0) inside a larger client area, so offsets and spill-over show.
constexpr int X0 = 20;
constexpr int Y0 = 12;

// What the overlay reads and writes.
struct OverlayState {
    ViewOptions view;
    // The selected point starts at (0, 0); the first draw with a valid object fills it from that
    // object's centre, and later draws leave it alone.
    PickState pick;
    // Gains one point per valid object in each draw, even while the trail is hidden.
    TraceRing trail;
};

// The record starts zeroed, so both objects count as absent until a test sets valid, and a test
// fills in only the fields it checks.
class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() : img(700, 520, kBack), dc(img) {
        // The view covers client columns 20 to 659 and rows 12 to 491 of a 700 by 520 image, which
        // leaves a margin on all four sides where drawing past the view can be seen.
        state.view.m_rcView = RECT{X0, Y0, X0 + 640, Y0 + 480};
        // Positions that cannot collide with anything a test draws unless it means to.
        peak.box[0] = RECT{0, 0, 0, 0};
        peak.box[1] = RECT{0, 0, 0, 0};
    }

    void Draw() { DrawOn(dc, state, peak); }

    // What the frame handler does with a positive count: the tracking part of the fetch from
    // the record (which a near-object frame may change, as the library's record), the overlay,
    // the two labels.
    void DrawOn(CDrawContext& d, OverlayState& st, PeakInfo& rec) {
        FetchedTracking tracking;
        tracking.peak = rec;
        FetchTracking(g_cam, st.view, tracking);
        // A change made by the fetch, such as a peak x moved from 0 to 1, goes back to the
        // caller's record and is still there for the next draw.
        rec = tracking.peak;
        const OverlayLabels labels = DrawTrackingOverlay(d, tracking, st.view, st.pick, st.trail);
        items.SetDlgItemText(IDC_PEAK_POINT, labels.peakPoint);
        items.SetDlgItemText(IDC_CENTER_POINT, labels.centerPoint);
    }

    static Point3f P(float x, float y, float z) { return Point3f{x, y, z}; }

    CFakeCameraLibrary fake;
    OverlayState state;
    // Has to be declared before dc: members are built in declaration order, and dc is built from
    // this image.
    CClientImage img;
    CDrawContext dc;
    CRecordingDialogItems items;
    PeakInfo peak{};
};

// Mirroring swaps the sides: the view's left comes from the record's right, 2 * (319 - 30) = 578,
// and the view's right from the record's left, 2 * (319 - 10) = 618. Left therefore stays below
// right.
TEST(MapToViewTest, BoxIsMirroredAndDoubled) {
    const RECT r = MapToView(RECT{10, 20, 30, 40});
    EXPECT_EQ(r.left, 578);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 618);
    EXPECT_EQ(r.bottom, 80);
}

TEST(MapToViewTest, WildBoxesSaturateInsteadOfOverflowing) {
    const RECT r = MapToView(RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_EQ(r.left, INT_MIN);
    EXPECT_EQ(r.top, INT_MIN);
    EXPECT_EQ(r.right, INT_MAX);
    EXPECT_EQ(r.bottom, INT_MAX);
    // Values right at the limits: left comes to -2147483008 and top to 2147483646, which both fit,
    // and bottom is exactly INT_MIN. Only the right edge has to be cut back.
    const RECT s = MapToView(RECT{-1073741600, 1073741823, 1073741823, -1073741824});
    EXPECT_EQ(s.left, 2 * (319 - 1073741823));
    EXPECT_EQ(s.top, 2147483646);
    EXPECT_EQ(s.right, INT_MAX);  // 2 * (319 + 1073741600) is past INT_MAX
    EXPECT_EQ(s.bottom, INT_MIN);
}

struct PointCase {
    float x, y;
    int px, py;
};

class MapPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(MapPointTest, TruncatesTowardZeroAndSaturates) {
    const PointCase pc = GetParam();
    const POINT p = MapToView(pc.x, pc.y);
    EXPECT_EQ(p.x, pc.px) << pc.x;
    EXPECT_EQ(p.y, pc.py) << pc.y;
}

INSTANTIATE_TEST_SUITE_P(
    Points, MapPointTest,
    ::testing::Values(PointCase{0.0f, 0.0f, 638, 0}, PointCase{319.0f, 239.0f, 0, 478},
                      PointCase{0.5f, 10.75f, 637, 21}, PointCase{319.75f, -0.75f, -1, -1},
                      PointCase{100.3f, 3.3f, 437, 6}, PointCase{kNaN, kNaN, 0, 0},
                      PointCase{kInf, kInf, INT_MIN, INT_MAX},
                      PointCase{-kInf, -kInf, INT_MAX, INT_MIN},
                      PointCase{-3e9f, 2e9f, INT_MAX, INT_MAX},
                      PointCase{1e30f, -1e30f, INT_MIN, INT_MIN}));

// Head is the slot the next push fills and tail is an end mark that is not shown, so 20 slots show
// at most 18 points. The first 18 pushes move only head, from 1 to 19; after that each push moves
// tail on as well, which drops the oldest point.
TEST(TraceRingTest, ShowsAtMostEighteenAndDropsTheOldest) {
    TraceRing state;
    // Empty right after construction: walking back from head - 1 meets the tail at once.
    EXPECT_EQ((state.m_nTraceHead + kTraceSlots - 1) % kTraceSlots, state.m_nTraceTail);
    auto visible = [&] {
        std::vector<int> xs;
        // Walks from the newest point to the oldest. Adding 19 modulo 20 steps back one slot
        // without going negative: from slot 0 it goes to slot 19.
        for (int i = (state.m_nTraceHead + 19) % 20; i != state.m_nTraceTail; i = (i + 19) % 20) {
            xs.push_back(state.m_trace[size_t(i)].x);
        }
        return xs;
    };
    for (int k = 0; k < 18; ++k) {
        PushTrace(state, POINT{k, 100});
    }
    std::vector<int> want;
    for (int k = 17; k >= 0; --k) {
        want.push_back(k);
    }
    EXPECT_EQ(visible(), want);
    // With 45 pushes in all the ring goes round more than twice, so the wrap of head and of tail
    // is checked after each push and not just at the end.
    for (int k = 18; k < 45; ++k) {
        PushTrace(state, POINT{k, 100});
        want.insert(want.begin(), k);
        want.pop_back();
        ASSERT_EQ(visible(), want) << "after push " << k;
    }
}

TEST_F(OverlayTest, BoxFramedAtItsViewPosition) {
    peak.box[0] = RECT{10, 20, 30, 40};
    Draw();
    EXPECT_EQ(PixelsOf(img, kCyan), Outline(X0 + 578, Y0 + 40, X0 + 618, Y0 + 80));
}

// Boxes and labels do not depend on valid, while areas, markers, trail points and the selection
// do. In the peak text, dx 3 and dy 4 give the distance 5, and 900 - 950 gives -50.
TEST_F(OverlayTest, BothObjectsInvalidStillUpdatesLabelsAndBoxes) {
    peak.box[0] = RECT{10, 20, 30, 40};
    peak.box[1] = RECT{100, 100, 110, 105};
    peak.area[0] = RECT{200, 10, 210, 20};  // not drawn: its object is absent
    peak.peak[0] = P(12.5f, 30.0f, 900.0f);
    peak.center[0] = P(9.5f, 26.0f, 950.0f);
    // Written straight into a slot without moving head, so the ring still counts as empty and no
    // yellow dot may appear.
    state.trail.m_trace[1] = POINT{300, 300};
    Draw();
    EXPECT_EQ(items.Text(IDC_PEAK_POINT), "x:12, y:30, z:900  5 -50");
    EXPECT_EQ(items.Text(IDC_CENTER_POINT), "x:9, y:26, z:950");
    PixelSet boxes = Outline(X0 + 578, Y0 + 40, X0 + 618, Y0 + 80);
    const PixelSet second = Outline(X0 + 418, Y0 + 200, X0 + 438, Y0 + 210);
    boxes.insert(second.begin(), second.end());
    EXPECT_EQ(PixelsOf(img, kCyan), boxes);
    EXPECT_TRUE(PixelsOf(img, kPeak).empty());
    EXPECT_TRUE(PixelsOf(img, kRed).empty());
    EXPECT_TRUE(PixelsOf(img, kYellow).empty());
    EXPECT_EQ(state.trail.m_nTraceHead, 1);
    EXPECT_EQ(state.trail.m_nTraceTail, 0);
    EXPECT_EQ(state.pick.m_ptSelect.x, 0);
    EXPECT_EQ(state.pick.m_ptSelect.y, 0);
}

struct MarkerCase {
    float peakX;
    int viewX;  // where the peak marker is centred
};

class PeakMarkerTest : public OverlayTest, public ::testing::WithParamInterface<MarkerCase> {};

// The square runs from 4 pixels before the centre to 3 after it. Peak x 0 maps to 638, so the
// marker reaches view column 641, past the last one, 639; peak x 319 maps to 0 and starts at -4.
// Neither may be cut at the view's edge. The arrow can cover part of the square, hence bounds and
// corners are checked instead of an exact set.
TEST_P(PeakMarkerTest, MarkerIsAnEightPixelSquareAroundThePeak) {
    const MarkerCase mc = GetParam();
    peak.valid[0] = 1;
    peak.peak[0] = P(mc.peakX, 100.0f, 500.0f);
    peak.center[0] = P(160.0f, 200.0f, 600.0f);  // far below: the arrow leaves downwards
    // The peak is also the newest trail point, so a dot drawn there could hide marker pixels. The
    // point is still recorded with the trail hidden, as the last two checks show.
    state.view.m_bShowTrace = 0;
    Draw();
    const PixelSet marker = PixelsOf(img, kPeak);
    ASSERT_FALSE(marker.empty());
    const int l = X0 + mc.viewX - 4, t = Y0 + 200 - 4;
    for (const auto& [x, y] : marker) {
        EXPECT_TRUE(x >= l && x < l + 8 && y >= t && y < t + 8) << x << "," << y;
    }
    // The top corners are clear of the arrow, which leaves towards the bottom.
    EXPECT_EQ(marker.count({l, t}), 1u);
    EXPECT_EQ(marker.count({l + 7, t}), 1u);
    // Pairs compare by x first, so the largest one holds the rightmost column.
    const int lastX = std::max_element(marker.begin(), marker.end())->first;
    EXPECT_EQ(lastX, l + 7);
    EXPECT_EQ(state.trail.m_trace[1].x, mc.viewX);
    EXPECT_EQ(state.trail.m_trace[1].y, 200);
}

INSTANTIATE_TEST_SUITE_P(Edges, PeakMarkerTest,
                         ::testing::Values(MarkerCase{0.0f, 638}, MarkerCase{319.0f, 0},
                                           MarkerCase{100.0f, 438}));

// The move happens before the label, the trail and the marker use the peak, so all three agree: 2
// * (319 - 1) = 636 instead of 638.
TEST_F(OverlayTest, NearObjectMovesAPeakAtZeroToOne) {
    fake.SetResult("ZOLV_IsNearObject", 1);
    peak.valid[0] = 1;
    peak.peak[0] = P(0.0f, 50.0f, 400.0f);
    peak.center[0] = P(10.0f, 60.0f, 420.0f);  // y > 0: no second fetch
    Draw();
    EXPECT_EQ(fake.CallCount("ZOLV_GetPeakPos"), 0);
    EXPECT_EQ(items.Text(IDC_PEAK_POINT).substr(0, 12), "x:1, y:50, z");
    EXPECT_EQ(state.trail.m_trace[1].x, 636);
    const PixelSet marker = PixelsOf(img, kPeak);
    ASSERT_FALSE(marker.empty());
    EXPECT_EQ(std::max_element(marker.begin(), marker.end())->first, X0 + 636 + 3);
}

// A centre y of 0 makes the fetch ask for the record once more, and the new one replaces the old
// completely. The step from 0 to 1 then applies to the new peak: dx 19 and dy 10 give a distance
// of 21.47, shown as 21, where x 0 would have given 22.
TEST_F(OverlayTest, NearObjectWithCentreAtTopFetchesTheRecordAgain) {
    fake.SetResult("ZOLV_IsNearObject", 1);
    PeakInfo again{};
    again.valid[0] = 1;
    again.peak[0] = P(0.0f, 70.0f, 300.0f);
    again.center[0] = P(20.0f, 80.0f, 350.0f);
    fake.peakRecords = {again};
    peak.valid[0] = 1;
    peak.peak[0] = P(5.0f, 5.0f, 5.0f);
    peak.center[0] = P(5.0f, 0.0f, 5.0f);
    Draw();
    EXPECT_EQ(fake.CallCount("ZOLV_GetPeakPos"), 1);
    EXPECT_EQ(items.Text(IDC_PEAK_POINT), "x:1, y:70, z:300  21 -50");
    EXPECT_EQ(items.Text(IDC_CENTER_POINT), "x:20, y:80, z:350");
}

// With the library entry missing, the fetch has to carry on and leave the record alone: peak x
// stays 0 and maps to 2 * 319 = 638.
TEST_F(OverlayTest, NoNearAdjustmentWithoutTheEntry) {
    fake.RemoveEntry("ZOLV_IsNearObject");
    peak.valid[0] = 1;
    peak.center[0] = P(100.0f, 100.0f, 100.0f);
    Draw();
    EXPECT_EQ(items.Text(IDC_PEAK_POINT).substr(0, 4), "x:0,");
    EXPECT_EQ(state.trail.m_trace[1].x, 638);
}

// The library is asked, but its positive answer changes nothing while object zero is absent.
// Object one's peak x is 0 as well and is not moved either, so its trail point lies at 638.
TEST_F(OverlayTest, NoNearAdjustmentWhenObjectZeroIsAbsent) {
    fake.SetResult("ZOLV_IsNearObject", 1);
    peak.valid[1] = 1;
    peak.center[1] = P(100.0f, 100.0f, 100.0f);
    Draw();
    EXPECT_EQ(fake.CallCount("ZOLV_IsNearObject"), 1);
    EXPECT_EQ(items.Text(IDC_PEAK_POINT).substr(0, 4), "x:0,");
    EXPECT_EQ(state.trail.m_trace[1].x, 638);
}

struct LabelCase {
    Point3f peak, center;
    const char* peakText;
    const char* centerText;
};

class LabelTest : public OverlayTest, public ::testing::WithParamInterface<LabelCase> {};

// The last two numbers of the peak text are found in different ways. The distance uses the
// unrounded x and y and is cut at the end, while the z difference subtracts values already cut.
// For z -10.2 and 5.9 that is -10 - 5 = -15, where subtracting first would show -16.
TEST_P(LabelTest, TextsOfObjectZero) {
    const LabelCase lc = GetParam();
    peak.peak[0] = lc.peak;
    peak.center[0] = lc.center;
    Draw();
    EXPECT_EQ(items.Text(IDC_PEAK_POINT), lc.peakText);
    EXPECT_EQ(items.Text(IDC_CENTER_POINT), lc.centerText);
}

// In the NaN case the distance shows 0 although dy is infinite; std::hypot returns infinity for
// such a pair, so using it would change the text. In the last case 2000000000 + 2000000000 does
// not fit an int, so the z difference stops at the limit, as the distance does.
INSTANTIATE_TEST_SUITE_P(
    Records, LabelTest,
    ::testing::Values(
        LabelCase{{3.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, "x:3, y:4, z:0  5 0", "x:0, y:0, z:0"},
        LabelCase{{10.7f, 20.2f, 800.9f},
                  {7.7f, 16.2f, 750.1f},
                  "x:10, y:20, z:800  5 50",
                  "x:7, y:16, z:750"},
        LabelCase{
            {-3.9f, -0.5f, -10.2f}, {0.0f, 0.0f, 5.9f}, "x:-3, y:0, z:-10  3 -15", "x:0, y:0, z:5"},
        LabelCase{{160.0f, 120.0f, 1000.0f},
                  {160.99f, 121.99f, 999.99f},
                  "x:160, y:120, z:1000  2 1",
                  "x:160, y:121, z:999"},
        // Single precision makes this distance 5.0000x; in double it is 4.99999x.
        LabelCase{{0.900000036f, 6.29999971f, 0.0f},
                  {-0.5f, 1.5f, 0.0f},
                  "x:0, y:6, z:0  5 0",
                  "x:0, y:1, z:0"},
        LabelCase{{kNaN, kInf, -kInf},
                  {1e20f, -1e20f, 3e9f},
                  "x:0, y:2147483647, z:-2147483648  0 -2147483648",
                  "x:2147483647, y:-2147483648, z:2147483647"},
        LabelCase{{3e38f, 0.0f, 2e9f},
                  {-3e38f, 0.0f, -2e9f},
                  "x:2147483647, y:0, z:2000000000  2147483647 2147483647",
                  "x:-2147483648, y:0, z:-2000000000"}));

// The library's return value decides how many boxes are framed: zero or less draws none, and 1000
// still draws just the two there are. Each case gets a fresh image, so blue pixels from an earlier
// case cannot count.
TEST_F(OverlayTest, ObjectBoxesAreFramedInBlue) {
    fake.objects = {RECT{10, 20, 30, 40}, RECT{100, 50, 120, 60}};
    const PixelSet first = Outline(X0 + 578, Y0 + 40, X0 + 618, Y0 + 80);
    const PixelSet second = Outline(X0 + 398, Y0 + 100, X0 + 438, Y0 + 120);
    PixelSet both = first;
    both.insert(second.begin(), second.end());
    struct Case {
        int result;
        PixelSet want;
    };
    for (const Case& c : {Case{2, both}, Case{1, first}, Case{1000, both}, Case{0, {}},
                          Case{-5, {}}, Case{INT_MIN, {}}}) {
        CClientImage fresh(700, 520, kBack);
        CDrawContext fdc(fresh);
        fake.SetResult("ZOLV_GetObject", c.result);
        fake.ClearCalls();
        DrawOn(fdc, state, peak);
        EXPECT_EQ(PixelsOf(fresh, kBlue), c.want) << "count " << c.result;
        ASSERT_EQ(fake.CallCount("ZOLV_GetObject"), 1);
        for (const FakeCall& call : fake.Calls()) {
            if (call.name == "ZOLV_GetObject") {
                // The same 2 has to be passed in each case, whatever count the library then
                // reports.
                EXPECT_EQ(call.args[1], 2);
            }
        }
    }
}

// Two separate ways to get no object boxes. With the flag off the library is not even called; with
// the entry gone the flag is on and the draw has to manage without it. Both draws go to one image,
// so the check at the end covers both.
TEST_F(OverlayTest, ObjectBoxesSkippedWhenHiddenOrAbsent) {
    fake.objects = {RECT{10, 20, 30, 40}};
    fake.SetResult("ZOLV_GetObject", 1);
    state.view.m_bShowObject = 0;
    Draw();
    EXPECT_EQ(fake.CallCount("ZOLV_GetObject"), 0);
    state.view.m_bShowObject = 1;
    fake.RemoveEntry("ZOLV_GetObject");
    Draw();
    EXPECT_TRUE(PixelsOf(img, kBlue).empty());
}

// Peak x 10 and 200 map to 618 and 238. Head starts at 1, so object zero's point goes into slot 1
// and object one's into slot 2, which leaves head at 3.
TEST_F(OverlayTest, TwoObjectsPushTwoTrailPointsObjectZeroFirst) {
    peak.valid[0] = 1;
    peak.valid[1] = 1;
    peak.peak[0] = P(10.0f, 20.0f, 500.0f);
    peak.center[0] = P(15.0f, 25.0f, 510.0f);
    peak.peak[1] = P(200.0f, 100.0f, 700.0f);
    peak.center[1] = P(205.0f, 105.0f, 710.0f);
    peak.area[0] = RECT{5, 15, 20, 30};
    peak.area[1] = RECT{190, 90, 210, 110};
    Draw();
    EXPECT_EQ(state.trail.m_nTraceHead, 3);
    EXPECT_EQ(state.trail.m_trace[1].x, 618);
    EXPECT_EQ(state.trail.m_trace[1].y, 40);
    EXPECT_EQ(state.trail.m_trace[2].x, 238);
    EXPECT_EQ(state.trail.m_trace[2].y, 200);
    // The selection comes from the first centre and does not start a pick.
    EXPECT_EQ(state.pick.m_ptSelect.x, 608);
    EXPECT_EQ(state.pick.m_ptSelect.y, 50);
    EXPECT_EQ(state.pick.m_bPickPending, 0);
    // Both areas framed.
    const PixelSet cyan = PixelsOf(img, kCyan);
    EXPECT_EQ(cyan.count({X0 + 2 * (319 - 20), Y0 + 30}), 1u);
    EXPECT_EQ(cyan.count({X0 + 2 * (319 - 210), Y0 + 180}), 1u);
    // Nine such frames fill the visible trail: 18 dots, the oldest pushes gone.
    for (int f = 0; f < 8; ++f) {
        Draw();
    }
    // Eighteen pushes bring head from 1 to 19 while tail has not moved. The two pushes of the
    // tenth draw take head round to 1 and tail to 2.
    EXPECT_EQ(state.trail.m_nTraceHead, 19);
    EXPECT_EQ(state.trail.m_nTraceTail, 0);
    Draw();
    EXPECT_EQ(state.trail.m_nTraceHead, 1);
    EXPECT_EQ(state.trail.m_nTraceTail, 2);
}

TEST_F(OverlayTest, SelectionTakenFromObjectOneWhenZeroIsAbsentAndKeptOnceSet) {
    peak.valid[1] = 1;
    peak.peak[1] = P(50.0f, 50.0f, 500.0f);
    peak.center[1] = P(60.0f, 70.0f, 510.0f);
    Draw();
    EXPECT_EQ(state.pick.m_ptSelect.x, 518);
    EXPECT_EQ(state.pick.m_ptSelect.y, 140);
    // Would map to (618, 20); the selection already made from (60, 70) has to stay.
    peak.center[1] = P(10.0f, 10.0f, 510.0f);
    Draw();
    EXPECT_EQ(state.pick.m_ptSelect.x, 518);
    EXPECT_EQ(state.pick.m_ptSelect.y, 140);
}

// Points are drawn for x 3 to 637 and y 3 to 477. A dot covers two pixels before its point and one
// after it, so at x 637 it ends at column 638, inside the 640 wide view. The cases at the int
// limits would overflow if an offset were added before the range check.
TEST_F(OverlayTest, TrailDrawsOnlyStrictlyInsideTheView) {
    struct Case {
        POINT pt;
        bool drawn;
    };
    const Case cases[] = {
        {{2, 100}, false},       {{3, 100}, true},           {{637, 100}, true},
        {{638, 100}, false},     {{100, 2}, false},          {{100, 3}, true},
        {{100, 477}, true},      {{100, 478}, false},        {{INT_MIN, 100}, false},
        {{100, INT_MAX}, false}, {{INT_MAX, INT_MIN}, false}};
    for (const Case& c : cases) {
        // A new state per case keeps the ring at a single point; only the view settings are
        // carried over. The empty record has no valid object, so the draw adds no point of its
        // own.
        OverlayState s;
        s.view = state.view;
        PushTrace(s.trail, c.pt);
        CClientImage fresh(700, 520, kBack);
        CDrawContext fdc(fresh);
        PeakInfo none{};
        DrawOn(fdc, s, none);
        const PixelSet want =
            c.drawn ? Square(X0 + c.pt.x - 2, Y0 + c.pt.y - 2, X0 + c.pt.x + 2, Y0 + c.pt.y + 2)
                    : PixelSet{};
        EXPECT_EQ(PixelsOf(fresh, kYellow), want) << c.pt.x << "," << c.pt.y;
    }
}

// Points lie 20 pixels apart and dots are 4 wide, so no two dots merge. Of the 25 pushes the last
// 18 remain, k 7 to 24. No object is valid, so the first draw does not push a point that would
// shift the second.
TEST_F(OverlayTest, TrailShowsTheLastEighteenPushesAndOnlyWhenEnabled) {
    for (int k = 0; k < 25; ++k) {
        PushTrace(state.trail, POINT{10 + 20 * k, 100});
    }
    state.view.m_bShowTrace = 0;
    Draw();
    EXPECT_TRUE(PixelsOf(img, kYellow).empty());
    state.view.m_bShowTrace = 1;
    Draw();
    PixelSet want;
    for (int k = 7; k < 25; ++k) {
        const PixelSet sq = Square(X0 + 8 + 20 * k, Y0 + 98, X0 + 12 + 20 * k, Y0 + 102);
        want.insert(sq.begin(), sq.end());
    }
    EXPECT_EQ(PixelsOf(img, kYellow), want);
}

TEST_F(OverlayTest, ArrowWingsEndWhereTheSinglePrecisionFormulaPutsThem) {
    peak.valid[0] = 1;
    // Peak maps to (537, 141), centre to (517, 80): dx 20, dy 61.
    peak.peak[0] = P(50.3f, 70.9f, 500.0f);
    peak.center[0] = P(60.1f, 40.2f, 520.0f);
    state.view.m_bShowTrace = 0;
    Draw();
    const PixelSet red = PixelsOf(img, kRed);
    // Wing ends (519, 113) and (534, 108); the 2-pixel pen covers the end point itself and the
    // pixels above and to its left, nothing beyond.
    for (const auto& [x, y] : {std::pair{519, 113}, std::pair{534, 108}}) {
        EXPECT_EQ(red.count({X0 + x, Y0 + y}), 1u) << x << "," << y;
        EXPECT_EQ(red.count({X0 + x - 1, Y0 + y - 1}), 1u) << x << "," << y;
    }
    // (517, 111) lies two left of and two above the first wing end, and (535, 106) one right of
    // and two above the second. Both are just outside the pen's two pixels.
    EXPECT_EQ(red.count({X0 + 517, Y0 + 111}), 0u);
    EXPECT_EQ(red.count({X0 + 534 + 1, Y0 + 108 - 2}), 0u);
    // The shaft reaches the centre marker.
    EXPECT_EQ(red.count({X0 + 527, Y0 + 110}), 1u);
}

// The centre comes to (438.4, 200.8) and is cut to (438, 200), the peak's own pixel. An arrow
// without length has no direction to set wings by, so the only red left is the 8 by 8 centre
// marker.
TEST_F(OverlayTest, ZeroLengthArrowHasNoWings) {
    peak.valid[0] = 1;
    peak.peak[0] = P(100.0f, 100.0f, 500.0f);
    peak.center[0] = P(99.8f, 100.4f, 500.0f);  // same view pixel
    state.view.m_bShowTrace = 0;
    Draw();
    EXPECT_EQ(PixelsOf(img, kRed), Square(X0 + 434, Y0 + 196, X0 + 442, Y0 + 204));
}

// Any nonzero valid counts as present, here -7 and INT_MIN, so two draws push four points and head
// goes from 1 to 5. The trail and the selection keep saturated positions: NaN becomes 0, and a
// centre x of minus infinity is mirrored to INT_MAX.
TEST_F(OverlayTest, HostileRecordDrawsOnlyInsideAndKeepsSaturatedPositions) {
    fake.SetResult("ZOLV_GetObject", 1000);
    fake.objects = {RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, RECT{INT_MAX, 0, INT_MIN, 10}};
    fake.SetResult("ZOLV_IsNearObject", 1);
    peak.valid[0] = -7;
    peak.valid[1] = INT_MIN;
    peak.box[0] = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    peak.box[1] = RECT{100, -5, INT_MAX, 10};  // left edge beyond the view's left
    peak.area[0] = RECT{INT_MIN, 0, 0, INT_MAX};
    peak.area[1] = RECT{-1, -1, -1, -1};
    peak.peak[0] = P(kNaN, kInf, kNaN);
    peak.center[0] = P(-kInf, 1e38f, -1e38f);
    peak.peak[1] = P(1e30f, -1e30f, 0.0f);
    peak.center[1] = P(kNaN, kNaN, kNaN);
    Draw();
    Draw();
    EXPECT_EQ(state.trail.m_nTraceHead, 5);
    EXPECT_EQ(state.trail.m_trace[1].x, 0);
    EXPECT_EQ(state.trail.m_trace[1].y, INT_MAX);
    EXPECT_EQ(state.trail.m_trace[2].x, INT_MIN);
    EXPECT_EQ(state.trail.m_trace[2].y, INT_MIN);
    EXPECT_EQ(state.pick.m_ptSelect.x, INT_MAX);
    EXPECT_EQ(state.pick.m_ptSelect.y, INT_MAX);
    EXPECT_EQ(items.Text(IDC_CENTER_POINT), "x:-2147483648, y:2147483647, z:-2147483648");
    // box[1] maps to (INT_MIN, -10, 438, 20): its right and bottom edges show.
    const PixelSet cyan = PixelsOf(img, kCyan);
    EXPECT_EQ(cyan.count({X0 + 437, Y0 + 0}), 1u);
    // Column 0 is 20 pixels left of the view, so this bottom edge runs on across the margin: boxes
    // are cut off by the image and not by the view's rectangle.
    EXPECT_EQ(cyan.count({0, Y0 + 19}), 1u);
    EXPECT_EQ(cyan.count({X0 + 437, Y0 + 20}), 0u);
}

}  // namespace
