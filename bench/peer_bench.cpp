// The viewer's colouring and display of one small depth image beside what a user would write
// with OpenCV for the same picture: scale to 8 bits, a colour map, nearest-neighbour
// enlargement to 640 x 480 and a left-right flip. Both start from the same 320 x 240
// millimetre image and end with a 640 x 480 24-bit picture.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

#include "bench/BenchFloor.h"
#include "camera/Records.h"
#include "pipeline/Colorize.h"
#include "pipeline/Display.h"
#include "platform/DrawContext.h"

namespace {

constexpr int kSmallW = 320;
constexpr int kSmallH = 240;
constexpr int kViewW = 640;
constexpr int kViewH = 480;
constexpr int kEndShownDepth = 8000;  // the viewer shows depths below 8 m

// A far wall, a nearer slope and a blob, with some missing measurements.
std::vector<uint16_t> SmallDepthImage() {
    std::vector<uint16_t> small(size_t(kSmallW) * kSmallH);
    for (int y = 0; y < kSmallH; ++y) {
        for (int x = 0; x < kSmallW; ++x) {
            const int dx = x - 160, dy = y - 120;
            int d = 3000 - 4 * x;
            if (dx * dx + dy * dy < 50 * 50) {
                d = 700 + (dx * dx + dy * dy) / 20;
            }
            if ((x * 7 + y * 3) % 53 == 0) {
                d = 0;
            }
            small[size_t(y) * kSmallW + size_t(x)] = uint16_t(d);
        }
    }
    return small;
}

// Colouring into the display buffer, then the mirrored stretch into the view.
void ViewerColourAndDisplay(benchmark::State& state) {
    const std::vector<uint16_t> small = SmallDepthImage();
    FrameBufferPtr src = AllocFrameBuffer();
    FrameBufferPtr dst = AllocFrameBuffer();
    if (src == nullptr || dst == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    PeakInfo peak{};
    FrameState viewer;
    CClientImage img(kViewW, kViewH, COLORREF3{0, 0, 0});
    CDrawContext dc(img);
    for (auto _ : state) {
        ColorizeDepth(*src, *dst, peak, small.data(), kSmallW, kSmallH, 1, viewer);
        ShowFrameMirrored(dc, *dst, RECT{0, 0, kViewW, kViewH});
        benchmark::DoNotOptimize(img.Data());
        benchmark::ClobberMemory();
    }
}

// The same with OpenCV on one thread (the viewer colours on one thread too). The output
// images are kept across iterations, as a user's loop would keep them.
void OpenCvPeer(benchmark::State& state) {
    cv::setNumThreads(1);
    std::vector<uint16_t> small = SmallDepthImage();
    const cv::Mat depth(kSmallH, kSmallW, CV_16UC1, small.data());
    cv::Mat scaled, coloured, enlarged, view;
    for (auto _ : state) {
        cv::convertScaleAbs(depth, scaled, 255.0 / kEndShownDepth);
        cv::applyColorMap(scaled, coloured, cv::COLORMAP_JET);
        cv::resize(coloured, enlarged, cv::Size(kViewW, kViewH), 0, 0, cv::INTER_NEAREST);
        cv::flip(enlarged, view, 1);
        benchmark::DoNotOptimize(view.data);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(CopyFloor)->ComputeStatistics("min", MinOf);
BENCHMARK(ViewerColourAndDisplay)->ComputeStatistics("min", MinOf);
BENCHMARK(OpenCvPeer)->ComputeStatistics("min", MinOf);

ZOLV_BENCH_MAIN()
