// Per-path cases: a case runs once with the kernels the dispatch picks, under its own name (so
// results compare across rounds and machines), and once per instruction-set level this
// processor runs, as "Name/level" with every kernel in that level's form. The floor reporter
// prints them side by side. ProcessCpu() decides the levels, so ZOLV_SIMD lowers them too.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "bench/BenchFloor.h"
#include "pipeline/simd/ColourDispatch.h"
#include "pipeline/simd/DispatchReport.h"
#include "platform/simd/StretchDispatch.h"

// What one case runs on: the kernels of one path (null: the dispatch's own choice).
struct BenchPath {
    const ColourKernels* colour;
    const StretchKernels* stretch;
};

// Registers name (the dispatch's kernels) and name/level for every level the processor runs;
// body gets the path.
inline void RegisterWithPaths(const std::string& name,
                              const std::function<void(benchmark::State&, BenchPath)>& body) {
    static ColourKernels colour[kSimdLevelCount];
    static StretchKernels stretch[kSimdLevelCount];
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
        body(state, BenchPath{nullptr, nullptr});
    })->ComputeStatistics("min", MinOf);
    for (int i = 0; i < kSimdLevelCount; ++i) {
        const auto level = static_cast<SimdLevel>(i);
        if (!ProcessCpu().Runs(level)) {
            continue;
        }
        colour[i] = ColourKernelsOn(level);
        stretch[i] = StretchKernelsOn(level);
        const BenchPath path{&colour[i], &stretch[i]};
        benchmark::RegisterBenchmark((name + "/" + SimdLevelName(level)).c_str(),
                                     [body, path](benchmark::State& state) { body(state, path); })
            ->ComputeStatistics("min", MinOf);
    }
}

// The processor and the form of every kernel the dispatch takes, chosen here (before any
// case runs), with the processor time the choosing took: std::clock() is the process's
// processor time on Linux, but the wall time on Windows.
inline void PrintDispatch() {
    const std::clock_t start = std::clock();
    ChooseAllKernels();
    const std::clock_t end = std::clock();
    std::printf("%sChoosing them took %.1f ms by std::clock()\n",
                DescribeProcessorAndKernels().c_str(),
                1e3 * static_cast<double>(end - start) / CLOCKS_PER_SEC);
    std::fflush(stdout);
}
