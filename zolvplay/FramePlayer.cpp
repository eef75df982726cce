#include "zolvplay/FramePlayer.h"

#include <cmath>
#include <limits>

#include "pipeline/FrameFetch.h"
#include "pipeline/Overlay.h"
#include "platform/Clock.h"
#include "zolvplay/RecordedCamera.h"

namespace {

// Pushes after which the visible trail no longer depends on what came before: a full ring
// shows its newest kTraceSlots - 2 peaks.
constexpr int kTrailPushes = kTraceSlots;

class CFixedControls final : public CFrameControls {
public:
    explicit CFixedControls(int bDepthRgb) : m_bDepthRgb(bDepthRgb) {}
    int IsDepthInRgb() const override { return m_bDepthRgb; }

private:
    int m_bDepthRgb;
};

// The recorded time of the frame shown, so the rate label gives the rate it was recorded at.
class CRecordedClock final : public CClock {
public:
    explicit CRecordedClock(double ms) : m_fMs(ms) {}
    int GetTickCount() const override {
        if (!std::isfinite(m_fMs) || m_fMs < 0.0 ||
            m_fMs > double(std::numeric_limits<int>::max())) {
            return 0;
        }
        return static_cast<int>(m_fMs);
    }

private:
    double m_fMs;
};

}  // namespace

bool CFramePlayer::Init(std::string* err) {
    for (FrameBufferPtr& fb : m_state.m_frameBuf) {
        fb = AllocFrameBuffer();
        if (!fb) {
            *err = "not enough memory for the frame buffers";
            return false;
        }
    }
    m_state.m_smallCopy.Allocate();
    m_table = m_source.Table();
    return true;
}

int CFramePlayer::RunTracking(size_t i, TraceRing& trail, PickState& pick, OverlayLabels* pPoints) {
    const CAnsweredFrame answering(m_source.Record(i), nullptr);
    const CameraApi& cam = RecordedEntries();
    FetchedTracking tracking;
    if (cam.ZOLV_GetPeakPos(&tracking.peak) <= 0) {
        return 0;
    }
    FetchTracking(cam, m_state.view, tracking);
    const int before = trail.m_nTraceHead;
    CDrawContext dc(m_scratch);
    const OverlayLabels points = DrawTrackingOverlay(dc, tracking, m_state.view, pick, trail);
    if (pPoints != nullptr) {
        *pPoints = points;
        m_bPoints = true;
    }
    return ((trail.m_nTraceHead - before) % kTraceSlots + kTraceSlots) % kTraceSlots;
}

void CFramePlayer::RebuildTrail(size_t n) {
    // Back from n until enough peaks were pushed (or the recording's start), then forward.
    size_t start = n;
    int pushes = 0;
    while (start > 0 && pushes < kTrailPushes) {
        --start;
        TraceRing counting;
        PickState pick;
        pushes += RunTracking(start, counting, pick, nullptr);
    }
    // The labels too: the frames replayed hold the newest tracked one before n whenever the
    // trail needed any of them.
    m_state.trail = TraceRing{};
    m_bPoints = false;
    PickState pick = m_state.pick;
    for (size_t i = start; i < n; ++i) {
        RunTracking(i, m_state.trail, pick, &m_points);
    }
}

bool CFramePlayer::ShowFrame(size_t n, CDrawContext& dc, FrameLabels* labels, std::string* err) {
    if (n >= m_source.Count()) {
        *err = m_source.Folder() + ": no frame " + std::to_string(n);
        return false;
    }
    if (!m_source.LoadImages(n, &m_images, err)) {
        return false;
    }
    if (m_nShown == static_cast<size_t>(-1) || n != m_nShown + 1) {
        RebuildTrail(n);
    }
    m_state.view.m_nDepthRange = m_source.DepthRangeAt(n);
    const CAnsweredFrame answering(m_source.Record(n), &m_images);
    const CFixedControls controls(m_bDepthRgb);
    const CRecordedClock clock(m_source.TimeMs(n));
    *labels = HandleFrameReady(RecordedEntries(), m_state, m_table, dc, clock, controls);
    if (labels->bPoints) {
        m_points = labels->points;
        m_bPoints = true;
    }
    m_nShown = n;
    return true;
}
