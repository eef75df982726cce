// libFuzzer harness of the tracking overlay alone: DrawTrackingOverlay with the library's
// tracking records, object boxes and count, a trail and a selection taken from the input
// (layout in FrameInput.h), drawn over the hostile-frame rig's client image. Beyond the
// sanitizers it checks that nothing is drawn outside the rectangle the window is told to
// repaint and that the viewer's own state stays in range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FrameInput.h"
#include "pipeline/FrameFetch.h"
#include "pipeline/Overlay.h"
#include "res/Resource.h"
#include "tests/support/HostileFrameRig.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

struct COverlayRig {
    CHostileFrameRig rig;
    CameraApi entries = g_cam;  // the fake entries, before any is taken away
    std::vector<uint8_t> background{
        rig.image.Data(),
        rig.image.Data() + size_t(rig.image.Stride()) * size_t(rig.image.Height())};
};

COverlayRig& Rig() {
    static COverlayRig* p = new COverlayRig();  // kept for the whole process
    return *p;
}

// Pixels outside the repainted rectangle must be as before; the rectangle is then restored.
void CheckAndRestore(COverlayRig& r) {
    CClientImage& image = r.rig.image;
    const RECT dirty = r.rig.dc.TakeDirtyRect();
    const bool bEmpty = dirty.right <= dirty.left || dirty.bottom <= dirty.top;
    Check(bEmpty || (dirty.left >= 0 && dirty.top >= 0 && dirty.right <= image.Width() &&
                     dirty.bottom <= image.Height()));
    const size_t stride = size_t(image.Stride());
    const uint8_t* was = r.background.data();
    for (int y = 0; y < image.Height(); ++y) {
        const size_t row = size_t(y) * stride;
        if (bEmpty || y < dirty.top || y >= dirty.bottom) {
            Check(std::memcmp(image.Data() + row, was + row, stride) == 0);
            continue;
        }
        const size_t left = size_t(dirty.left) * 3;
        const size_t right = size_t(dirty.right) * 3;
        Check(std::memcmp(image.Data() + row, was + row, left) == 0);
        Check(std::memcmp(image.Data() + row + right, was + row + right, stride - right) == 0);
        std::memcpy(image.Data() + row + left, was + row + left, right - left);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    COverlayRig& r = Rig();
    FrameState& s = r.rig.state;
    CFakeCameraLibrary& fake = r.rig.fake;
    fake.ClearCalls();
    fake.RestartPeakRecords();

    CFrameInputReader in(data, size);
    const uint8_t flags = in.Get<uint8_t>();
    s.view.m_bShowObject = flags & 1;
    s.view.m_bShowTrace = (flags >> 1) & 1;
    fake.SetResult("ZOLV_IsNearObject", (flags >> 2) & 1);
    CameraApi cam = r.entries;
    if ((flags >> 3) & 1) {
        cam.ZOLV_IsNearObject = nullptr;
    }
    if ((flags >> 4) & 1) {
        cam.ZOLV_GetPeakPos = nullptr;
    }
    if ((flags >> 5) & 1) {
        cam.ZOLV_GetObject = nullptr;
    }

    s.pick.m_ptSelect.x = in.Get<int32_t>();
    s.pick.m_ptSelect.y = in.Get<int32_t>();
    // The ring is the viewer's own: any state it can be in, never one it cannot.
    s.trail.m_nTraceHead = int(in.Get<uint32_t>() % kTraceSlots);
    s.trail.m_nTraceTail = int(in.Get<uint32_t>() % kTraceSlots);
    fake.SetResult("ZOLV_GetObject", in.Get<int32_t>());
    RECT boxes[2];
    in.Read(boxes, sizeof boxes);
    fake.objects.assign(boxes, boxes + 2);
    PeakInfo peak;
    in.Read(&peak, sizeof peak);
    PeakInfo refetched;
    in.Read(&refetched, sizeof refetched);
    fake.peakRecords.assign(1, refetched);
    // Earlier frames' peaks, mapped from whatever floats the library gave.
    for (POINT& pt : s.trail.m_trace) {
        pt.x = in.Get<int32_t>();
        pt.y = in.Get<int32_t>();
    }

    const POINT selectBefore = s.pick.m_ptSelect;
    const int writesBefore = r.rig.items.Writes();
    // The tracking part of the fetch, then the overlay, as a frame with a positive count.
    FetchedTracking tracking;
    tracking.peak = peak;
    FetchTracking(cam, s.view, tracking);
    const OverlayLabels labels = DrawTrackingOverlay(r.rig.dc, tracking, s.view, s.pick, s.trail);
    r.rig.items.SetDlgItemText(IDC_PEAK_POINT, labels.peakPoint);
    r.rig.items.SetDlgItemText(IDC_CENTER_POINT, labels.centerPoint);

    CheckAndRestore(r);
    Check(s.trail.m_nTraceHead >= 0 && s.trail.m_nTraceHead < kTraceSlots);
    Check(s.trail.m_nTraceTail >= 0 && s.trail.m_nTraceTail < kTraceSlots);
    // A selection once made is kept.
    if (selectBefore.x != 0 || selectBefore.y != 0) {
        Check(s.pick.m_ptSelect.x == selectBefore.x && s.pick.m_ptSelect.y == selectBefore.y);
    }
    // Both coordinate labels are written every frame, each within its buffer.
    Check(r.rig.items.Writes() == writesBefore + 2);
    Check(r.rig.items.Text(IDC_PEAK_POINT).size() < 128);
    Check(r.rig.items.Text(IDC_CENTER_POINT).size() < 128);
    return 0;
}
