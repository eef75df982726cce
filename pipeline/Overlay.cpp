/*
 * Draws the tracking data over a frame already shown and formats the label texts. Library
 * coordinates pass through MapToView, which doubles and mirrors them into view-relative pixels;
 * the view's corner is added only for drawing. The pick and the trail stay view-relative and
 * outlive the frame. Valid objects push their peaks onto the trail, so DrawTrail runs after them
 * to include this frame's points.
 */
#include "pipeline/Overlay.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "pipeline/FrameFetch.h"
#include "pipeline/Saturate.h"

// The distance label is float arithmetic, rounded to single precision on every build (32-bit x86
// builds do floating point on SSE2), so every build shows the same number.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in single precision");

namespace {

constexpr COLORREF3 kObjectColour{0, 0, 255};
constexpr COLORREF3 kBoxColour{0, 255, 255};
constexpr COLORREF3 kPeakColour{87, 135, 215};
constexpr COLORREF3 kCenterColour{255, 0, 0};
constexpr COLORREF3 kTrailColour{255, 255, 0};

constexpr int kMarkerHalf = 4;
constexpr int kTrailHalf = 2;
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;
constexpr int kArrowPenWidth = 2;

// View-relative rectangle moved into client coordinates; wild values saturate instead of
// overflowing (the drawing context clips them away).
RECT ToClient(const RECT& rc, int x0, int y0) {
    return RECT{ClampToInt(int64_t{x0} + rc.left), ClampToInt(int64_t{y0} + rc.top),
                ClampToInt(int64_t{x0} + rc.right), ClampToInt(int64_t{y0} + rc.bottom)};
}

RECT SquareAround(int64_t x, int64_t y, int half) {
    return RECT{ClampToInt(x - half), ClampToInt(y - half), ClampToInt(x + half),
                ClampToInt(y + half)};
}

// The remainder keeps the sign of i, so -1 needs the added 20 to become slot 19.
int WrapSlot(int i) {
    i %= kTraceSlots;
    return i < 0 ? i + kTraceSlots : i;
}

void DrawObjectBoxes(const FetchedTracking& tracking, CDrawContext& dc, int x0, int y0) {
    const int n = tracking.nObjects < 0 ? 0 : (tracking.nObjects > 2 ? 2 : tracking.nObjects);
    for (int i = 0; i < n; ++i) {
        dc.FrameRect(ToClient(MapToView(tracking.objects[i]), x0, y0), kObjectColour);
    }
}

// Red line from the centre to the peak and a two-winged head at the peak.
void DrawArrow(CDrawContext& dc, POINT pt, POINT ct, int x0, int y0) {
    const CDrawContext::Pen previous =
        dc.SelectPen(CDrawContext::Pen{kArrowPenWidth, kCenterColour});
    const int64_t peakX = int64_t{x0} + pt.x;
    const int64_t peakY = int64_t{y0} + pt.y;
    dc.MoveTo(ClampToInt(peakX), ClampToInt(peakY));
    dc.LineTo(ClampToInt(int64_t{x0} + ct.x), ClampToInt(int64_t{y0} + ct.y));

    // Differences of saturated coordinates can exceed int; clamping keeps dy * dy in range.
    const int64_t dx = ClampToInt(int64_t{pt.x} - ct.x);
    const int64_t dy = ClampToInt(int64_t{pt.y} - ct.y);
    const float dy2 = static_cast<float>(dy * dy);
    const float dx2 = static_cast<float>(dx) * static_cast<float>(dx);
    const float len = static_cast<float>(std::sqrt(static_cast<double>(dy2 + dx2)));
    // Peak and centre on the same pixel give no direction, so no head.
    if (len > 0.0f && std::isfinite(len)) {
        const float ux = static_cast<float>(dx) / len;
        const float uy = static_cast<float>(dy) / len;
        const float px = static_cast<float>(pt.x);
        const float py = static_cast<float>(pt.y);
        // Each wing ends 32 pixels back along the line and 8 to one side. With the peak at (100,
        // 100) and the centre at (0, 100), ux is 1 and uy is 0, so the wings end at (68, 108) and
        // (68, 92).
        const int w1x = SaturateToInt(px - 8 * uy - 32 * ux);
        const int w1y = SaturateToInt(py + 8 * ux - 32 * uy);
        const int w2x = SaturateToInt(px + 8 * uy - 32 * ux);
        const int w2y = SaturateToInt(py - 8 * ux - 32 * uy);
        dc.MoveTo(ClampToInt(peakX), ClampToInt(peakY));
        dc.LineTo(ClampToInt(int64_t{x0} + w1x), ClampToInt(int64_t{y0} + w1y));
        dc.MoveTo(ClampToInt(peakX), ClampToInt(peakY));
        dc.LineTo(ClampToInt(int64_t{x0} + w2x), ClampToInt(int64_t{y0} + w2y));
    }
    dc.SelectPen(previous);
}

void DrawObject(PickState& pick, TraceRing& trail, CDrawContext& dc, const PeakInfo& peak, int i,
                int x0, int y0) {
    dc.FrameRect(ToClient(MapToView(peak.area[i]), x0, y0), kBoxColour);
    const POINT pt = MapToView(peak.peak[i].x, peak.peak[i].y);
    const POINT ct = MapToView(peak.center[i].x, peak.center[i].y);
    dc.FillRect(SquareAround(int64_t{x0} + pt.x, int64_t{y0} + pt.y, kMarkerHalf), kPeakColour);
    dc.FillRect(SquareAround(int64_t{x0} + ct.x, int64_t{y0} + ct.y, kMarkerHalf), kCenterColour);
    // (0, 0) stands for no selection. A valid object then supplies its centre, and later objects
    // and frames keep it unless it maps to (0, 0) itself.
    if (pick.m_ptSelect.x == 0 && pick.m_ptSelect.y == 0) {
        pick.m_ptSelect = ct;
    }
    DrawArrow(dc, pt, ct, x0, y0);
    PushTrace(trail, pt);
}

void DrawTrail(const TraceRing& trail, CDrawContext& dc, int x0, int y0) {
    const int tail = WrapSlot(trail.m_nTraceTail);
    // Newest to oldest, stopping before the tail slot, which is never drawn. The starting values,
    // head 1 and tail 0, give an empty trail.
    for (int i = WrapSlot(trail.m_nTraceHead - 1); i != tail; i = WrapSlot(i - 1)) {
        const int64_t x = trail.m_trace[size_t(i)].x;
        const int64_t y = trail.m_trace[size_t(i)].y;
        // A mark that would touch the view's edge is skipped, not clipped: x must lie in 3..637
        // and y in 3..477. The point stays in the ring.
        if (x - kTrailHalf > 0 && x + kTrailHalf < kViewWidth && y - kTrailHalf > 0 &&
            y + kTrailHalf < kViewHeight) {
            dc.FillRect(SquareAround(x0 + x, y0 + y, kTrailHalf), kTrailColour);
        }
    }
}

}  // namespace

// Mirroring swaps the sides, so the new left comes from box.right and stays below the new right:
// columns 10 and 50 become 538 and 618.
RECT MapToView(const RECT& box) {
    return RECT{ClampToInt(2 * (int64_t{319} - box.right)), ClampToInt(2 * int64_t{box.top}),
                ClampToInt(2 * (int64_t{319} - box.left)), ClampToInt(2 * int64_t{box.bottom})};
}

POINT MapToView(float x, float y) {
    return POINT{SaturateToInt((320 - x - 1) * 2), SaturateToInt(y * 2)};
}

void PushTrace(TraceRing& trail, POINT pt) {
    const int head = WrapSlot(trail.m_nTraceHead);
    trail.m_trace[size_t(head)] = pt;
    trail.m_nTraceHead = WrapSlot(head + 1);
    trail.m_nTraceTail = WrapSlot(trail.m_nTraceTail);
    // From the starting values, push 19 fills slot 19 and brings the head to 0, so the tail moves
    // to 1 and 18 points stay visible. If the tail stayed, the next push would overtake it and the
    // trail would turn empty.
    if (trail.m_nTraceHead == trail.m_nTraceTail) {
        trail.m_nTraceTail = WrapSlot(trail.m_nTraceTail + 1);
    }
}

// Reads object 0 only, valid or not, in library coordinates rather than view pixels. The distance
// leaves depth out: a peak at (110, 84) and a centre at (107, 80) give 5, and the z difference
// follows as its own number.
OverlayLabels PointLabels(const PeakInfo& peak) {
    OverlayLabels labels;
    const Point3f& p = peak.peak[0];
    const Point3f& c = peak.center[0];
    const float ddx = p.x - c.x;
    const float ddy = p.y - c.y;
    const float sum = ddx * ddx + ddy * ddy;
    const float dist = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    const int pz = SaturateToInt(p.z);
    const int cz = SaturateToInt(c.z);
    std::snprintf(labels.peakPoint, sizeof labels.peakPoint, "x:%d, y:%d, z:%d  %d %d",
                  SaturateToInt(p.x), SaturateToInt(p.y), pz, SaturateToInt(dist),
                  ClampToInt(int64_t{pz} - cz));
    std::snprintf(labels.centerPoint, sizeof labels.centerPoint, "x:%d, y:%d, z:%d",
                  SaturateToInt(c.x), SaturateToInt(c.y), cz);
    return labels;
}

OverlayLabels DrawTrackingOverlay(CDrawContext& dc, const FetchedTracking& tracking,
                                  const ViewOptions& view, PickState& pick, TraceRing& trail) {
    const int x0 = view.m_rcView.left;
    const int y0 = view.m_rcView.top;
    const PeakInfo& peak = tracking.peak;

    if (view.m_bShowObject != 0) {
        DrawObjectBoxes(tracking, dc, x0, y0);
    }

    const OverlayLabels labels = PointLabels(peak);

    dc.FrameRect(ToClient(MapToView(peak.box[0]), x0, y0), kBoxColour);
    dc.FrameRect(ToClient(MapToView(peak.box[1]), x0, y0), kBoxColour);

    // Both objects push into the one trail, object 0 first, so two valid objects take two slots a
    // frame.
    for (int i = 0; i < 2; ++i) {
        if (peak.valid[i] != 0) {
            DrawObject(pick, trail, dc, peak, i, x0, y0);
        }
    }

    // The switch hides the trail without stopping it: peaks are still pushed, so turning it on
    // shows recent points at once.
    if (view.m_bShowTrace != 0) {
        DrawTrail(trail, dc, x0, y0);
    }
    return labels;
}
