// The display step, the tracking overlay and one whole frame, beside the copy floor.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchFloor.h"
#include "bench/BenchPaths.h"
#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "pipeline/Display.h"
#include "pipeline/FrameFetch.h"
#include "pipeline/Overlay.h"
#include "platform/DialogItems.h"
#include "platform/DrawContext.h"
#include "system/Module.h"
#include "tests/support/ManualClock.h"
#include "ui/DialogFrame.h"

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

void DisplayStretch(benchmark::State& state, int w, int h, BenchPath path) {
    FrameBufferPtr fb = AllocFrameBuffer();
    if (fb == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    FillPattern(*fb, w, h);
    CClientImage img(kClientWidth, kClientHeight, COLORREF3{240, 240, 240});
    CDrawContext dc(img);
    for (auto _ : state) {
        if (path.stretch != nullptr) {
            ShowFrameMirrored(dc, *fb, kView, *path.stretch);
        } else {
            ShowFrameMirrored(dc, *fb, kView);
        }
        benchmark::DoNotOptimize(img.Data());
        benchmark::ClobberMemory();
    }
}

// What the display step cannot beat: the same bytes copied row by row, unmirrored, into the
// same place of the client image (its rows are wider than the view's).
void DisplayRowCopy(benchmark::State& state) {
    FrameBufferPtr fb = AllocFrameBuffer();
    if (fb == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    FillPattern(*fb, 640, 480);
    CClientImage img(kClientWidth, kClientHeight, COLORREF3{240, 240, 240});
    const size_t rowBytes = 640 * 3;
    for (auto _ : state) {
        for (int y = 0; y < 480; ++y) {
            std::memcpy(
                img.Data() + size_t(kView.top + y) * size_t(img.Stride()) + size_t(kView.left) * 3,
                fb->pixels + size_t(y) * rowBytes, rowBytes);
        }
        benchmark::DoNotOptimize(img.Data());
        benchmark::ClobberMemory();
    }
}

void DisplayStretch640(benchmark::State& state, BenchPath path) {
    DisplayStretch(state, 640, 480, path);
}

void DisplayStretch320(benchmark::State& state, BenchPath path) {
    DisplayStretch(state, 320, 240, path);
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

// The viewer's side of the dialog: its state with all frame buffers and a full trail (every
// frame then draws 18 dots), its client area and the label sink.
struct CViewerFixture {
    FrameState viewer;
    DepthTable table;
    CClientImage img{kClientWidth, kClientHeight, COLORREF3{240, 240, 240}};
    CDrawContext dc{img};
    CNullItems items;
    CManualClock clock;
    bool bReady = true;

    CViewerFixture() {
        for (auto& fb : viewer.m_frameBuf) {
            fb = AllocFrameBuffer();
            bReady = bReady && fb != nullptr;
        }
        viewer.view.m_rcView = kView;
        for (int i = 0; i < kTraceSlots; ++i) {
            PushTrace(viewer.trail, POINT{100 + 20 * i, 200 + 5 * i});
        }
    }

    void Frame() {
        clock.Advance(33);
        RunFrame(g_cam, viewer, table, dc, items, clock);
        benchmark::DoNotOptimize(img.Data());
        benchmark::ClobberMemory();
    }
};

// Near objects on a far wall, with some missing measurements; two tracked objects.
void MakeFixedFrame(FixedFrame& frame) {
    frame.small.resize(320 * 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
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
}

void UseFixedEntries() {
    g_cam = CameraApi{};
    g_cam.ZOLV_GetPeakPos = FixedGetPeakPos;
    g_cam.ZOLV_GetImage = FixedGetImage;
    g_cam.ZOLV_GetDeviceInfo = FixedGetDeviceInfo;
    g_cam.ZOLV_GetSmallImageW = FixedGetSmallImageW;
    g_cam.ZOLV_IsNearObject = FixedIsNearObject;
    g_cam.ZOLV_GetObject = FixedGetObject;
}

// The tracking overlay alone: object boxes, two objects with markers and arrows, two labels
// and a full trail, drawn over the view.
void Overlay(benchmark::State& state) {
    FixedFrame frame;
    MakeFixedFrame(frame);
    g_pFrame = &frame;
    UseFixedEntries();
    CViewerFixture f;
    for (auto _ : state) {
        // The tracking part of the fetch (near-object adjustment, object boxes), then the drawing.
        FetchedTracking tracking;
        tracking.peak = frame.peak;
        FetchTracking(g_cam, f.viewer.view, tracking);
        const OverlayLabels labels =
            DrawTrackingOverlay(f.dc, tracking, f.viewer.view, f.viewer.pick, f.viewer.trail);
        benchmark::DoNotOptimize(labels);
        benchmark::DoNotOptimize(f.img.Data());
        benchmark::ClobberMemory();
    }
    g_cam = CameraApi{};
    g_pFrame = nullptr;
}

// One frame as the viewer handles it, with library entries that hand out one fixed frame:
// rate, colouring, display, overlay and labels, without any camera work.
void WholeFrameFixedEntries(benchmark::State& state) {
    FixedFrame frame;
    MakeFixedFrame(frame);
    g_pFrame = &frame;
    UseFixedEntries();
    CViewerFixture f;
    if (!f.bReady) {
        state.SkipWithError("no memory");
    } else {
        for (auto _ : state) {
            f.Frame();
        }
    }
    g_cam = CameraApi{};
    g_pFrame = nullptr;
}

#if !defined(_WIN32)
// The stand-in posts through a message port, which exists on Linux only (Windows posts to a
// window, and the benchmarks make none).
// Frame-ready messages from the stand-in library's worker, counted for the waiting handler.
struct CFramePort {
    ZolvMessagePort port{this, &CFramePort::Post};
    std::mutex mutex;
    std::condition_variable ready;
    uint64_t nPosted = 0;

    static void Post(void* context, unsigned int) {
        auto* self = static_cast<CFramePort*>(context);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            ++self->nPosted;
        }
        self->ready.notify_one();
    }

    // Waits for a message after the one handled last; false when none comes within a second.
    bool WaitAfter(uint64_t& nSeen) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ready.wait_for(lock, std::chrono::seconds(1), [&] { return nPosted > nSeen; })) {
            return false;
        }
        nSeen = nPosted;
        return true;
    }
};

// One frame as the viewer runs it against the stand-in camera library, loaded by name like
// the real one: the library's worker renders and tracks a frame of two moving hands and posts;
// the handler then fetches it and does everything the viewer does. CPU time is the whole
// process's (worker included), per handled frame; real time is mostly waiting for the next
// frame at the library's fastest rate.
void WholeFrameStandIn(benchmark::State& state) {
    setenv("ZOLVCAM_FPS", "120", 1);
    setenv("ZOLVCAM_SCENE", "two-hands", 1);
    CModule module;
    if (!LoadCameraLibraryFrom(module, ZOLV_STANDIN_DIR) || g_cam.InitZolvCam == nullptr ||
        g_cam.ZOLV_StartCam == nullptr) {
        state.SkipWithError("stand-in camera library not loaded");
        UnloadCameraLibrary(module);
        return;
    }
    CViewerFixture f;
    CFramePort port;
    if (!f.bReady ||
        g_cam.InitZolvCam(&port.port, WM_FRAME_READY, -1, 30, f.viewer.m_frameBuf[0].get(),
                          f.viewer.m_frameBuf[1].get(), f.viewer.m_frameBuf[2].get(), 2) == 0) {
        state.SkipWithError("stand-in camera did not open");
        UnloadCameraLibrary(module);
        return;
    }
    if (g_cam.ZOLV_SetResolution != nullptr) {
        g_cam.ZOLV_SetResolution(0, 640, 480);
    }
    if (g_cam.ZOLV_LoadZDTable != nullptr) {
        f.table.m_nZdType = g_cam.ZOLV_LoadZDTable(f.table.m_zdTable.data(), 0);
    }
    g_cam.ZOLV_StartCam(0);
    uint64_t nSeen = 0;
    for (auto _ : state) {
        if (!port.WaitAfter(nSeen)) {
            state.SkipWithError("stand-in camera stopped posting frames");
            break;
        }
        f.Frame();
    }
    if (g_cam.ZOLV_StopCam != nullptr) {
        g_cam.ZOLV_StopCam(0);
    }
    if (g_cam.ExitZolvCam != nullptr) {
        g_cam.ExitZolvCam();
    }
    UnloadCameraLibrary(module);
}

#endif

// The cases in this order; the display step also on every path.
void RegisterCases() {
    PrintDispatch();
    benchmark::RegisterBenchmark("DisplayRowCopy", DisplayRowCopy)->ComputeStatistics("min", MinOf);
    RegisterWithPaths("DisplayStretch640", DisplayStretch640);
    RegisterWithPaths("DisplayStretch320", DisplayStretch320);
    benchmark::RegisterBenchmark("Overlay", Overlay)->ComputeStatistics("min", MinOf);
    benchmark::RegisterBenchmark("WholeFrameFixedEntries", WholeFrameFixedEntries)
        ->ComputeStatistics("min", MinOf);
#if !defined(_WIN32)
    // 240 frames: two seconds of the stand-in's stream per repetition.
    benchmark::RegisterBenchmark("WholeFrameStandIn", WholeFrameStandIn)
        ->MeasureProcessCPUTime()
        ->Iterations(240)
        ->ComputeStatistics("min", MinOf);
#endif
}

}  // namespace

BENCHMARK(CopyFloor)->ComputeStatistics("min", MinOf);

ZOLV_BENCH_MAIN_WITH(RegisterCases)
