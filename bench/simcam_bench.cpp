// What one frame of the simulated camera costs its worker thread: rendering the scene and
// tracking it at 320 x 240, beside the copy floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchFloor.h"
#include "simcam/DepthCodes.h"
#include "simcam/SimScene.h"
#include "simcam/SimTracker.h"

namespace {

simcam::SimParams ViewerParams() {
    simcam::SimParams p;
    p.bNearMode = true;
    return p;
}

void RenderAndTrack(benchmark::State& state, simcam::ESceneKind kind) {
    simcam::CSimScene scene(kind, 1);
    simcam::CTracker tracker;
    const simcam::SimParams params = ViewerParams();
    std::vector<uint16_t> depth(simcam::kSmallPixels);
    simcam::TrackResult result;
    uint32_t frame = 0;
    for (auto _ : state) {
        // Walk through the motion so near (large) and far (small) hands both count.
        scene.Render(frame, params, depth.data(), nullptr);
        tracker.Track(depth.data(), params, &result);
        benchmark::DoNotOptimize(result);
        frame = (frame + 7) % 3000;
    }
}

void WorkerFrameOneHand(benchmark::State& state) {
    RenderAndTrack(state, simcam::ESceneKind::Hand);
}

void WorkerFrameTwoHands(benchmark::State& state) {
    RenderAndTrack(state, simcam::ESceneKind::TwoHands);
}

// The host's side of a frame at VGA: 16-bit samples written into the source buffer.
void SourceImageVga(benchmark::State& state) {
    std::vector<uint16_t> depth(simcam::kSmallPixels, 1234);
    std::vector<uint8_t> buffer(40 + 640 * 480 * 2);
    for (auto _ : state) {
        simcam::WriteSourceImage(depth.data(), false, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(CopyFloor);
BENCHMARK(WorkerFrameOneHand)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorkerFrameTwoHands)->Unit(benchmark::kMicrosecond);
BENCHMARK(SourceImageVga)->Unit(benchmark::kMicrosecond);

ZOLV_BENCH_MAIN();
