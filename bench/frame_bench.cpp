// The display step and one whole frame, beside the copy floor.
#include <cstring>
#include <string_view>
#include <vector>

#include "bench/BenchFloor.h"
#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "pipeline/FrameHandler.h"
#include "pipeline/Overlay.h"
#include "platform/Clock.h"
#include "platform/DialogItems.h"
#include "platform/DrawContext.h"

namespace {

constexpr int kClientWidth = 900;
constexpr int kClientHeight = 520;
constexpr RECT kView{12, 20, 12 + 640, 20 + 480};

void FillPattern(FrameBuffer& fb, int w, int h) {
    fb.header.biWidth = w;
    fb.header.biHeight = h;
    for (size_t i = 0; i < size_t(w) * size_t(h) * 3; ++i) {
        fb.pixels[i] = uint8_t(i * 7 + (i >> 9));
    }
}

void DisplayStretch(benchmark::State& state, int w, int h) {
    FrameBufferPtr fb = AllocFrameBuffer();
    if (fb == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    FillPattern(*fb, w, h);
    CClientImage img(kClientWidth, kClientHeight, COLORREF3{240, 240, 240});
    CDrawContext dc(img);
    for (auto _ : state) {
        dc.StretchFrameMirrored(*fb, kView);
        benchmark::DoNotOptimize(img.Data());
        benchmark::ClobberMemory();
    }
}

void DisplayStretch640(benchmark::State& state) {
    DisplayStretch(state, 640, 480);
}

void DisplayStretch320(benchmark::State& state) {
    DisplayStretch(state, 320, 240);
}

// Library entries returning one fixed frame: two tracked objects, a small depth image with
// every depth band, two object boxes.
struct FixedFrame {
    PeakInfo peak{};
    std::vector<uint16_t> small;
    RECT boxes[2] = {{40, 60, 90, 120}, {200, 80, 260, 150}};
};
FixedFrame* g_pFrame = nullptr;

int FixedGetPeakPos(void* out) {
    std::memcpy(out, &g_pFrame->peak, sizeof(PeakInfo));
    return 2;
}
int FixedGetImage(void*, int, int, int, int, int*, int, int) {
    return 1;  // the source buffer already holds the frame
}
int FixedGetDeviceInfo(int, int* two) {
    two[0] = 0;
    two[1] = 0;
    return 1;
}
unsigned short* FixedGetSmallImageW(int* w, int* h) {
    *w = 320;
    *h = 240;
    return g_pFrame->small.data();
}
int FixedIsNearObject() {
    return 0;
}
int FixedGetObject(void* rects, int capacity) {
    const int n = capacity < 2 ? capacity : 2;
    std::memcpy(rects, g_pFrame->boxes, sizeof(RECT) * size_t(n > 0 ? n : 0));
    return n;
}

class CNullItems : public CDialogItems {
public:
    void SetDlgItemText(int, std::string_view text) override {
        benchmark::DoNotOptimize(text.data());
    }
    void SetDlgItemInt(int, int value) override { benchmark::DoNotOptimize(value); }
    int IsDlgButtonChecked(int) const override { return 0; }
};

void WholeFrame(benchmark::State& state) {
    FixedFrame frame;
    frame.small.resize(320 * 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Near objects on a far wall, with some missing measurements.
            const bool hole = (x * 7 + y * 3) % 53 == 0;
            frame.small[size_t(y) * 320 + size_t(x)] =
                hole ? 0 : uint16_t(400 + ((x * 13 + y * 29) % 3000));
        }
    }
    PeakInfo& p = frame.peak;
    p.valid[0] = 1;
    p.valid[1] = 1;
    p.box[0] = RECT{40, 60, 90, 120};
    p.box[1] = RECT{200, 80, 260, 150};
    p.area[0] = RECT{35, 55, 95, 125};
    p.area[1] = RECT{195, 75, 265, 155};
    p.peak[0] = Point3f{60.5f, 70.25f, 612.0f};
    p.center[0] = Point3f{65.0f, 95.0f, 640.0f};
    p.peak[1] = Point3f{230.0f, 90.0f, 700.0f};
    p.center[1] = Point3f{228.0f, 120.0f, 730.0f};
    g_pFrame = &frame;

    g_cam = CameraApi{};
    g_cam.ZOLV_GetPeakPos = FixedGetPeakPos;
    g_cam.ZOLV_GetImage = FixedGetImage;
    g_cam.ZOLV_GetDeviceInfo = FixedGetDeviceInfo;
    g_cam.ZOLV_GetSmallImageW = FixedGetSmallImageW;
    g_cam.ZOLV_IsNearObject = FixedIsNearObject;
    g_cam.ZOLV_GetObject = FixedGetObject;

    ViewerState viewer;
    for (auto& fb : viewer.m_frameBuf) {
        fb = AllocFrameBuffer();
        if (fb == nullptr) {
            state.SkipWithError("no memory");
            return;
        }
    }
    viewer.m_rcView = kView;
    // A full trail from the start: every frame draws 18 dots.
    for (int i = 0; i < kTraceSlots; ++i) {
        PushTrace(viewer, POINT{100 + 20 * i, 200 + 5 * i});
    }
    CClientImage img(kClientWidth, kClientHeight, COLORREF3{240, 240, 240});
    CDrawContext dc(img);
    CNullItems items;
    CManualClock clock;
    for (auto _ : state) {
        clock.Advance(33);
        HandleFrameReady(viewer, dc, items, clock);
        benchmark::DoNotOptimize(img.Data());
        benchmark::ClobberMemory();
    }
    g_cam = CameraApi{};
    g_pFrame = nullptr;
}

}  // namespace

BENCHMARK(CopyFloor);
BENCHMARK(DisplayStretch640);
BENCHMARK(DisplayStretch320);
BENCHMARK(WholeFrame);

ZOLV_BENCH_MAIN()
