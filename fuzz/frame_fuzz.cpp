// libFuzzer harness of the whole frame: each input is one frame as a camera library might hand
// it over (header, small image and its claimed size, tracking records, object boxes, depth
// table and type) plus the dialog's options, a pending pick, a selection and the frame-rate
// counters (layout in FrameInput.h). It runs HandleFrameReady (rate, colouring, display,
// overlay) against the fake library entries of the hostile-frame rig, once or a few times in
// a row. The small image holds exactly what a library can back for its claim.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/FrameFill.h"
#include "fuzz/FrameInput.h"
#include "fuzz/ReusedBuffers.h"
#include "res/Resource.h"
#include "tests/support/HostileFrameRig.h"
#include "ui/DialogFrame.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// What ZOLV_GetSmallImageW hands out for the current input.
struct SmallImage {
    const uint16_t* data = nullptr;
    int width = 0;
    int height = 0;
};
SmallImage g_small;

unsigned short* ZOLV_CALL GetSmallImageW(int* width, int* height) {
    if (width != nullptr) {
        *width = g_small.width;
    }
    if (height != nullptr) {
        *height = g_small.height;
    }
    return const_cast<uint16_t*>(g_small.data);
}

struct CFrameRig {
    // The rig's buffers are kept; only what an input sets is written again.
    CHostileFrameRig rig;
    CPatternRegion srcPixels{rig.state.m_frameBuf[kSourceBuffer]->pixels, kFramePixelBytes};
    CTightArena small{kDisplayAreaPixels * sizeof(uint16_t)};
    BITMAPINFOHEADER header{};
    CameraApi entries = g_cam;

    CFrameRig() {
        // The samples are in place before the frame; the library's image entry writes the
        // header, which is all the rig's own copy would add at a far higher price.
        rig.fake.onGetImage = [this](void* buffer) {
            if (buffer != nullptr) {
                static_cast<FrameBuffer*>(buffer)->header = header;
            }
        };
        entries.ZOLV_GetSmallImageW = GetSmallImageW;
    }
};

CFrameRig& Rig() {
    static CFrameRig* p = new CFrameRig();  // kept for the whole process
    return *p;
}

// The viewer state a freshly constructed dialog starts from; the buffers and the view's place
// are kept.
void ResetState(FrameState& s, DepthTable& table) {
    const RECT rcView = s.view.m_rcView;
    s.view = ViewOptions{};
    s.view.m_rcView = rcView;
    s.pick = PickState{};
    s.rate = FrameRate{};
    s.trail = TraceRing{};
    table.m_nZdType = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const FrameBufferPtr& fb : Rig().rig.state.m_frameBuf) {
        Check(fb != nullptr);
    }
    if (!CTightArena::Guarded()) {
        std::fprintf(stderr, "frame_fuzz: no AddressSanitizer, reads past a claim go unseen\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFrameRig& r = Rig();
    CHostileFrameRig& rig = r.rig;
    FrameState& s = rig.state;
    CFakeCameraLibrary& fake = rig.fake;
    ResetState(s, rig.table);
    fake.ClearCalls();
    fake.RestartPeakRecords();

    CFrameInputReader in(data, size);
    const uint8_t flags = in.Get<uint8_t>();
    const uint8_t repeat = in.Get<uint8_t>();
    const int nFrames = repeat < 0xFD ? 1 : repeat - 0xFB;
    s.view.m_bShowRaw = flags & 1;
    s.view.m_bShowSegment = (flags >> 1) & 1;
    s.view.m_bShowObject = (flags >> 2) & 1;
    s.view.m_bShowTrace = (flags >> 3) & 1;
    rig.items.SetCheck(IDC_DEPTH_RGB, (flags >> 4) & 1);
    s.pick.m_bPickPending = (flags >> 5) & 1;
    const bool bSmall = ((flags >> 6) & 1) != 0;
    fake.SetResult("ZOLV_IsNearObject", (flags >> 7) & 1);

    s.rate.m_nFrameCount = in.Get<uint8_t>() % 10;
    s.rate.m_nLastClock = in.Get<int32_t>();
    rig.clock.Set(in.Get<int32_t>());
    const int32_t nClockStep = in.Get<int32_t>();

    s.pick.m_ptSelect.x = in.Get<int32_t>();
    s.pick.m_ptSelect.y = in.Get<int32_t>();
    s.view.m_nDepthRange = in.Get<int32_t>();
    s.pick.m_nSegmentDepth = in.Get<int32_t>();
    rig.table.m_nZdType = in.Get<int32_t>();
    // The ring is the viewer's own: any state it can be in, never one it cannot.
    s.trail.m_nTraceHead = int(in.Get<uint32_t>() % kTraceSlots);
    s.trail.m_nTraceTail = int(in.Get<uint32_t>() % kTraceSlots);

    BITMAPINFOHEADER& header = r.header;
    header = BITMAPINFOHEADER{};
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
    FillLinearTable(rig.table.m_zdTable, evenEntry, oddEntry, step);

    // Only the raw views read the source pixels.
    r.srcPixels.Fill(s.view.m_bShowRaw != 0 ? RawViewBytes(header.biWidth, header.biHeight) : 0,
                     in.Rest(), in.RestSize());
    g_small = SmallImage{nullptr, sw, sh};
    if (bSmall) {
        const size_t bytes = BackedSmallSamples(sw, sh) * sizeof(uint16_t);
        uint8_t* p = r.small.Place(bytes);
        FillRepeated(p, bytes, in.Rest(), in.RestSize());
        g_small.data = reinterpret_cast<const uint16_t*>(p);
    }

    for (int i = 0; i < nFrames; ++i) {
        RunFrame(r.entries, s, rig.table, rig.dc, rig.items, rig.clock);
        rig.clock.Set(int(uint32_t(rig.clock.GetTickCount()) + uint32_t(nClockStep)));
        const RECT dirty = rig.dc.TakeDirtyRect();
        Check(dirty.left >= 0 && dirty.top >= 0 && dirty.right <= rig.image.Width() &&
              dirty.bottom <= rig.image.Height());
        Check(s.trail.m_nTraceHead >= 0 && s.trail.m_nTraceHead < kTraceSlots);
        Check(s.trail.m_nTraceTail >= 0 && s.trail.m_nTraceTail < kTraceSlots);
        Check(s.rate.m_nFrameCount >= 0 && s.rate.m_nFrameCount < 10);
        Check(s.pick.m_bPickPending == 0 || s.pick.m_bPickPending == 1);
    }
    return 0;
}
