// The floor every benchmark is measured against: copying one 640 x 480 x 3 display image.
// A bench program registers CopyFloor beside its own cases and ends with ZOLV_BENCH_MAIN();
// every case is then also reported as a multiple of the floor measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/simd/CpuFeatures.h"

inline constexpr size_t kFloorBytes = size_t{640} * 480 * 3;

// One plain memcpy of a display image's pixel area per iteration.
inline void CopyFloor(benchmark::State& state) {
    std::vector<uint8_t> from(kFloorBytes, 0x5a);
    std::vector<uint8_t> to(kFloorBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFloorBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kFloorBytes));
}

// A "min" statistic for repeated runs (->ComputeStatistics("min", MinOf)): on a machine that
// other work shares, the fastest repetition is the steadiest figure to compare.
inline double MinOf(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Console output as usual, then a summary of every case as a ratio to the CopyFloor case of
// the same run, in real and in CPU time per iteration (with repetitions, mean to mean, median
// to median, min to min).
class CFloorRatioReporter : public benchmark::ConsoleReporter {
public:
    CFloorRatioReporter() : benchmark::ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions only the mean/median are worth a ratio; a spread is not a time.
            const bool bAggregate = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred || run.aggregate_unit != benchmark::kTime ||
                (!bAggregate && run.repetitions > 1) ||
                (bAggregate && run.aggregate_name == "stddev")) {
                continue;
            }
            m_runs.push_back(Entry{run.benchmark_name(), run.run_name.function_name,
                                   run.aggregate_name,
                                   ToNanoseconds(run.GetAdjustedRealTime(), run.time_unit),
                                   ToNanoseconds(run.GetAdjustedCPUTime(), run.time_unit)});
        }
    }

    void Finalize() override {
        benchmark::ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fflush(out);
        std::fprintf(out, "\nRatio to the floor (memcpy of %zu bytes, same run):\n", kFloorBytes);
        std::fprintf(out, "  %-52s %8s %8s\n", "", "real", "cpu");
        bool bAny = false;
        for (const Entry& e : m_runs) {
            const Entry* floor = FloorFor(e.aggregate);
            if (floor == nullptr || floor->realNs <= 0.0 || floor->cpuNs <= 0.0 ||
                e.function == "CopyFloor") {
                continue;
            }
            std::fprintf(out, "  %-52s %7.2fx %7.2fx\n", e.name.c_str(), e.realNs / floor->realNs,
                         e.cpuNs / floor->cpuNs);
            bAny = true;
        }
        if (!bAny) {
            std::fprintf(out, "  (no CopyFloor run to compare with)\n");
        }
        PrintPathTable(out);
        std::fflush(out);
    }

private:
    struct Entry {
        std::string name;
        std::string function;
        std::string aggregate;  // empty for a plain iteration run
        double realNs;
        double cpuNs;  // less disturbed than real time when other work shares the machine
    };

    static double ToNanoseconds(double t, benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return t * 1e9;
            case benchmark::kMillisecond:
                return t * 1e6;
            case benchmark::kMicrosecond:
                return t * 1e3;
            case benchmark::kNanosecond:
            default:
                return t;
        }
    }

    // Cases run on several paths ("Name" and "Name/level", see BenchPaths.h) side by side:
    // CPU time as a multiple of the floor, medians where there are repetitions.
    void PrintPathTable(std::FILE* out) const {
        std::string aggregate;
        for (const Entry& e : m_runs) {
            if (e.aggregate == "median") {
                aggregate = "median";
            }
        }
        const Entry* floor = FloorFor(aggregate);
        if (floor == nullptr || floor->cpuNs <= 0.0) {
            return;
        }
        std::vector<std::string> bases;  // cases with at least one path, in run order
        for (const Entry& e : m_runs) {
            const size_t slash = e.function.rfind('/');
            if (e.aggregate == aggregate && slash != std::string::npos &&
                LevelColumn(e.function.substr(slash + 1)) >= 0 &&
                std::find(bases.begin(), bases.end(), e.function.substr(0, slash)) == bases.end()) {
                bases.push_back(e.function.substr(0, slash));
            }
        }
        if (bases.empty()) {
            return;
        }
        std::fprintf(out, "\nPer path, CPU time / floor%s:\n  %-28s %9s",
                     aggregate.empty() ? "" : " (medians)", "", "dispatch");
        for (int i = 0; i < kSimdLevelCount; ++i) {
            std::fprintf(out, " %9s", SimdLevelName(static_cast<SimdLevel>(i)));
        }
        std::fprintf(out, "\n");
        for (const std::string& base : bases) {
            std::fprintf(out, "  %-28s", base.c_str());
            PrintRatio(out, base, aggregate, floor->cpuNs);
            for (int i = 0; i < kSimdLevelCount; ++i) {
                PrintRatio(out, base + "/" + SimdLevelName(static_cast<SimdLevel>(i)), aggregate,
                           floor->cpuNs);
            }
            std::fprintf(out, "\n");
        }
    }

    static int LevelColumn(const std::string& name) {
        const std::optional<SimdLevel> level = ParseSimdLevel(name);
        return level ? static_cast<int>(*level) : -1;
    }

    void PrintRatio(std::FILE* out, const std::string& function, const std::string& aggregate,
                    double floorCpuNs) const {
        for (const Entry& e : m_runs) {
            if (e.function == function && e.aggregate == aggregate) {
                std::fprintf(out, " %8.2fx", e.cpuNs / floorCpuNs);
                return;
            }
        }
        std::fprintf(out, " %9s", "-");
    }

    // The floor run of the same kind: plain with plain, mean with mean, median with median.
    const Entry* FloorFor(const std::string& aggregate) const {
        for (const Entry& e : m_runs) {
            if (e.function == "CopyFloor" && e.aggregate == aggregate) {
                return &e;
            }
        }
        return nullptr;
    }

    std::vector<Entry> m_runs;
};

// registerCases (when given) registers cases at run time, after those of BENCHMARK().
inline int RunBesideFloor(int argc, char** argv, void (*registerCases)() = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (registerCases != nullptr) {
        registerCases();
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CFloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

#define ZOLV_BENCH_MAIN()                  \
    int main(int argc, char** argv) {      \
        return RunBesideFloor(argc, argv); \
    }

// The same with cases registered at run time by registerCases.
#define ZOLV_BENCH_MAIN_WITH(registerCases)               \
    int main(int argc, char** argv) {                     \
        return RunBesideFloor(argc, argv, registerCases); \
    }
