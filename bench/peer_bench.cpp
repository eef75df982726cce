// The viewer's colouring and display of one small depth image beside what a user would write
// with OpenCV for the same picture: scale to 8 bits, a colour map, nearest-neighbour
// enlargement to 640 x 480 and a left-right flip. Both start from the same 320 x 240
// millimetre image and end with a 640 x 480 24-bit picture.
#include <cstdint>
#include <vector>

#include "bench/BenchFloor.h"
#include "bench/BenchPaths.h"
#include "bench/PeerImage.h"
#include "camera/Records.h"
#include "pipeline/Colorize.h"
#include "pipeline/Display.h"
#include "platform/DrawContext.h"

namespace {

// Colouring into the display buffer, then the mirrored stretch into the view.
void ViewerColourAndDisplay(benchmark::State& state, BenchPath path) {
    const std::vector<uint16_t> small = SmallDepthImage();
    FrameBufferPtr src = AllocFrameBuffer();
    FrameBufferPtr dst = AllocFrameBuffer();
    if (src == nullptr || dst == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    PeakInfo peak{};
    const ViewOptions view;
    const DepthTable table;
    PickState pick;
    CClientImage img(kViewW, kViewH, COLORREF3{0, 0, 0});
    CDrawContext dc(img);
    for (auto _ : state) {
        if (path.colour != nullptr) {
            ColorizeDepth(*src, *dst, peak, small.data(), kSmallW, kSmallH, 1, view, table, pick,
                          *path.colour);
            ShowFrameMirrored(dc, *dst, RECT{0, 0, kViewW, kViewH}, *path.stretch);
        } else {
            ColorizeDepth(*src, *dst, peak, small.data(), kSmallW, kSmallH, 1, view, table, pick);
            ShowFrameMirrored(dc, *dst, RECT{0, 0, kViewW, kViewH});
        }
        benchmark::DoNotOptimize(img.Data());
        benchmark::ClobberMemory();
    }
}

void RegisterCases() {
    PrintDispatch();
    RegisterWithPaths("ViewerColourAndDisplay", ViewerColourAndDisplay);
    benchmark::RegisterBenchmark("OpenCvPeer", OpenCvPeer)->ComputeStatistics("min", MinOf);
}

}  // namespace

BENCHMARK(CopyFloor)->ComputeStatistics("min", MinOf);

ZOLV_BENCH_MAIN_WITH(RegisterCases)
