// The OpenCV side of the peer benchmark (see peer_bench.cpp).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

#include "bench/PeerImage.h"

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
