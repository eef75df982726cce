// libFuzzer harness: each input is one frame as a camera library might hand it over (header,
// small image and its claimed size, tracking records, object boxes, depth table and type) plus
// the dialog's options, a pending pick and a selection. It runs the frame-ready path (colouring,
// display, overlay) through the fake library entries, one to four frames in a row.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FrameInput.h"
#include "res/Resource.h"
#include "tests/support/HostileFrameRig.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// The viewer state a freshly constructed dialog starts from; the buffers are kept.
void ResetState(FrameState& s) {
    s.m_bRunning = 1;
    s.m_nDepthRange = 2000;
    s.m_nZoom = 50;
    s.m_bShowObject = 1;
    s.m_ptSelect = POINT{0, 0};
    s.m_nSegmentDepth = 0;
    s.m_bPickPending = 0;
    s.m_bShowRaw = 0;
    s.m_bShowSegment = 0;
    s.m_bShowTrace = 1;
    s.m_nFrameCount = 0;
    s.m_nLastClock = 0;
    s.m_zdTable.fill(0);
    s.m_nZdType = 0;
    s.m_trace.fill(POINT{0, 0});
    s.m_nTraceTail = 0;
    s.m_nTraceHead = 1;
}

// Fills n bytes with the pattern repeated (zeros when it is empty).
void FillRepeated(uint8_t* out, size_t n, const uint8_t* pattern, size_t len) {
    if (n == 0) {
        return;
    }
    if (len == 0) {
        std::memset(out, 0, n);
        return;
    }
    for (size_t i = 0; i < n; i += len) {
        std::memcpy(out + i, pattern, n - i < len ? n - i : len);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CHostileFrameRig* pRig = new CHostileFrameRig();  // buffers kept across inputs
    CHostileFrameRig& rig = *pRig;
    FrameState& s = rig.state;
    CFakeCameraLibrary& fake = rig.fake;
    ResetState(s);
    fake.ClearCalls();
    fake.RestartPeakRecords();
    rig.clock.Set(0);

    CFrameInputReader in(data, size);
    const uint8_t flags = in.Get<uint8_t>();
    const int nFrames = 1 + in.Get<uint8_t>() % 4;
    s.m_bShowRaw = flags & 1;
    s.m_bShowSegment = (flags >> 1) & 1;
    s.m_bShowObject = (flags >> 2) & 1;
    s.m_bShowTrace = (flags >> 3) & 1;
    rig.items.SetCheck(IDC_DEPTH_RGB, (flags >> 4) & 1);
    s.m_bPickPending = (flags >> 5) & 1;
    const bool bSmall = ((flags >> 6) & 1) != 0;
    fake.SetResult("ZOLV_IsNearObject", (flags >> 7) & 1);

    s.m_ptSelect.x = in.Get<int32_t>();
    s.m_ptSelect.y = in.Get<int32_t>();
    s.m_nDepthRange = in.Get<int32_t>();
    s.m_nSegmentDepth = in.Get<int32_t>();
    s.m_nZdType = in.Get<int32_t>();
    // The ring is the viewer's own: any state it can be in, never one it cannot.
    s.m_nTraceHead = int(in.Get<uint32_t>() % kTraceSlots);
    s.m_nTraceTail = int(in.Get<uint32_t>() % kTraceSlots);
    const int32_t nClockStep = in.Get<int32_t>();

    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biPlanes = 1;
    header.biWidth = in.Get<int32_t>();
    header.biHeight = in.Get<int32_t>();
    header.biBitCount = in.Get<uint16_t>();
    const int32_t sw = in.Get<int32_t>();
    const int32_t sh = in.Get<int32_t>();
    fake.SetResult("ZOLV_GetPeakPos", in.Get<int32_t>());
    fake.SetResult("ZOLV_GetObject", in.Get<int32_t>());
    RECT boxes[2];
    in.Read(boxes, sizeof boxes);
    fake.objects.assign(boxes, boxes + 2);
    PeakInfo records[2];
    in.Read(records, sizeof records);
    fake.peakRecords.assign(records, records + 2);
    const uint32_t evenEntry = in.Get<uint32_t>();
    const uint32_t oddEntry = in.Get<uint32_t>();
    const uint32_t step = in.Get<uint32_t>();
    for (uint32_t k = 0; k < uint32_t(kZdTableSize); ++k) {
        const uint32_t base = k % 2 == 0 ? evenEntry : oddEntry;
        s.m_zdTable[k] = static_cast<int32_t>(base + k * step);
    }

    // What ZOLV_GetImage writes: the header, then the samples over the whole pixel area.
    std::vector<uint8_t> pixels(kFramePixelBytes);
    FillRepeated(pixels.data(), pixels.size(), in.Rest(), in.RestSize());
    rig.SetSourceImage(header, std::move(pixels));
    // The small image holds every sample the viewer may read, not one more.
    std::vector<uint16_t> small;
    if (bSmall) {
        small.resize(BackedSmallSamples(sw, sh));
        FillRepeated(reinterpret_cast<uint8_t*>(small.data()), small.size() * 2, in.Rest(),
                     in.RestSize());
    }
    rig.SetSmallImage(sw, sh, std::move(small));
    std::memset(rig.state.m_frameBuf[kDisplayBuffer]->pixels, 0, kFramePixelBytes);

    for (int i = 0; i < nFrames; ++i) {
        rig.clock.Set(int(uint32_t(rig.clock.GetTickCount()) + uint32_t(nClockStep)));
        rig.Frame();
        const RECT dirty = rig.dc.TakeDirtyRect();
        Check(dirty.left >= 0 && dirty.top >= 0 && dirty.right <= rig.image.Width() &&
              dirty.bottom <= rig.image.Height());
        Check(s.m_nTraceHead >= 0 && s.m_nTraceHead < kTraceSlots);
        Check(s.m_nTraceTail >= 0 && s.m_nTraceTail < kTraceSlots);
        Check(s.m_nFrameCount >= 0 && s.m_nFrameCount < 10);
        Check(s.m_bPickPending == 0 || s.m_bPickPending == 1);
    }
    return 0;
}
