// Per-path cases: a case runs once with the kernels the dispatch picks, under its own name (so
// results compare across rounds and machines), and once per instruction-set level this
// processor runs, as "Name/level" with every kernel in that level's form. The floor reporter
// prints them side by side. ProcessCpu() decides the levels, so ZOLV_SIMD lowers them too.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench/BenchFloor.h"
#include "pipeline/simd/ColourDispatch.h"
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

// The processor, the levels it runs and the level of every kernel the dispatch takes.
inline void PrintDispatch() {
    const CpuFeatures& cpu = ProcessCpu();
    std::printf("Processor: %s family %d model %d, runs up to %s%s\nDispatch:", cpu.vendorId,
                cpu.family, cpu.model, SimdLevelName(cpu.level),
                cpu.fastGathers ? ", fast gathers" : "");
    for (int i = 0; i < kColourKernelCount; ++i) {
        const auto k = static_cast<ColourKernel>(i);
        std::printf(" %s=%s", ColourKernelName(k), SimdLevelName(ChosenColourLevel(k, cpu)));
    }
    for (int i = 0; i < kStretchKernelCount; ++i) {
        const auto k = static_cast<StretchKernel>(i);
        std::printf(" %s=%s", StretchKernelName(k), SimdLevelName(ChosenStretchLevel(k, cpu)));
    }
    std::printf("\n");
    std::fflush(stdout);
}
