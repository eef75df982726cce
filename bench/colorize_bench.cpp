// Depth-image colouring of one 640 x 480 frame in each view, beside the copy floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchFloor.h"
#include "bench/BenchPaths.h"
#include "camera/Records.h"
#include "pipeline/Colorize.h"

namespace {

constexpr int kSmallW = 320;
constexpr int kSmallH = 240;
constexpr int kFrameW = 640;
constexpr int kFrameH = 480;

// A room as the camera sees it: back wall with a slope, floor coming closer towards the
// bottom, a hand with fingers in front, sensor noise, dropouts and a too-far window.
double SceneDepth(double x, double y, std::mt19937& rng) {
    double d = 3200.0 - 1.5 * x;  // back wall, turned slightly
    if (y > 0.65 * kSmallH) {
        d = std::min(d, 1200.0 + (kSmallH - y) * 25.0);  // floor
    }
    if (x > 230 && x < 300 && y > 20 && y < 90) {
        d = 9000.0;  // a window: beyond what the sensor measures
    }
    const double hx = x - 150.0, hy = y - 120.0;
    if (hx * hx / 900.0 + hy * hy / 1600.0 < 1.0) {
        d = 650.0 + 0.8 * hy;  // palm
    }
    for (int f = 0; f < 4; ++f) {
        const double fx = 128.0 + 14.0 * f;
        if (std::fabs(x - fx) < 4.0 && y > 50.0 && y < 82.0) {
            d = 700.0 + 2.0 * (82.0 - y);  // finger
        }
    }
    std::normal_distribution<double> noise(0.0, 4.0);
    if (rng() % 40 == 0) {
        return 0.0;  // dropout
    }
    return std::max(0.0, d + noise(rng));
}

struct CFrameFixture {
    FrameBufferPtr src = AllocFrameBuffer();
    FrameBufferPtr dst = AllocFrameBuffer();
    std::vector<uint16_t> small = std::vector<uint16_t>(size_t{kSmallW} * kSmallH);
    std::vector<uint16_t> full = std::vector<uint16_t>(size_t{kFrameW} * kFrameH);
    PeakInfo peak{};
    ViewOptions view;
    DepthTable table;
    PickState pick;

    CFrameFixture() {
        std::mt19937 rng(7);
        for (int y = 0; y < kFrameH; ++y) {
            for (int x = 0; x < kFrameW; ++x) {
                full[y * kFrameW + x] =
                    static_cast<uint16_t>(std::min(65535.0, SceneDepth(x / 2.0, y / 2.0, rng)));
            }
        }
        for (int y = 0; y < kSmallH; ++y) {
            for (int x = 0; x < kSmallW; ++x) {
                small[y * kSmallW + x] = full[(2 * y) * kFrameW + 2 * x];
            }
        }
        peak.center[0].z = 660.0f;
        view.m_nDepthRange = 2000;
    }

    // 16-bit millimetre samples with a table that maps d >> 6 back to millimetres.
    void UseRaw16() {
        WriteInitialHeader(*src);
        std::memcpy(src->pixels, full.data(), full.size() * sizeof(uint16_t));
        table.m_nZdType = 0;
        for (int k = 0; k < kZdTableSize; ++k) {
            table.m_zdTable[k] = k * 64;
        }
    }

    // 8-bit samples through a 256-entry table of 20 mm steps from 300 mm.
    void UseRaw8() {
        WriteInitialHeader(*src);
        for (size_t p = 0; p < full.size(); ++p) {
            const int d = full[p];
            src->pixels[p] = static_cast<uint8_t>(d == 0 ? 0 : std::clamp((d - 300) / 20, 2, 255));
        }
        table.m_nZdType = 256;
        for (int k = 0; k < kZdTableSize; ++k) {
            table.m_zdTable[k] = 300 + 20 * k;
        }
    }

    void Run(benchmark::State& bench, int rgb, BenchPath path) {
        if (!src || !dst) {
            bench.SkipWithError("no frame buffers");
            return;
        }
        for (auto _ : bench) {
            if (path.colour != nullptr) {
                ColorizeDepth(*src, *dst, peak, small.data(), kSmallW, kSmallH, rgb, view, table,
                              pick, *path.colour);
            } else {
                ColorizeDepth(*src, *dst, peak, small.data(), kSmallW, kSmallH, rgb, view, table,
                              pick);
            }
            benchmark::DoNotOptimize(dst->pixels);
            benchmark::ClobberMemory();
        }
    }
};

void ColorizeNormal(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    f.Run(bench, 1, path);
}

void ColorizeSegmentation(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    f.view.m_bShowSegment = 1;
    f.pick.m_ptSelect = POINT{300, 240};
    f.pick.m_nSegmentDepth = 1200;
    f.Run(bench, 1, path);
}

void ColorizeRaw16(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    f.view.m_bShowRaw = 1;
    f.UseRaw16();
    f.Run(bench, 1, path);
}

void ColorizeRaw8Table256(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    f.view.m_bShowRaw = 1;
    f.UseRaw8();
    f.Run(bench, 1, path);
}

// The raw view of 16-bit samples with "Show Depth in RGB" cleared: grey.
void ColorizeRaw16Grey(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    f.view.m_bShowRaw = 1;
    f.UseRaw16();
    f.Run(bench, 0, path);
}

// 8-bit samples with a table of 100 entries: samples from 100 on (within the range) keep
// their pixels.
void ColorizeRaw8Keeping(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    f.view.m_bShowRaw = 1;
    f.UseRaw8();
    f.table.m_nZdType = 100;
    f.view.m_nDepthRange = 6000;
    f.Run(bench, 1, path);
}

// A 320 x 240 source (the camera at QVGA): the small image fills one pixel per sample.
void ColorizeNormal320(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    WriteInitialHeader(*f.src);
    f.src->header.biWidth = kSmallW;
    f.src->header.biHeight = kSmallH;
    f.Run(bench, 1, path);
}

// 8-bit samples of a 320 x 240 source: the raw view's usual set-up at QVGA.
void ColorizeRaw8Qvga(benchmark::State& bench, BenchPath path) {
    CFrameFixture f;
    f.view.m_bShowRaw = 1;
    f.UseRaw8();
    f.src->header.biWidth = kSmallW;
    f.src->header.biHeight = kSmallH;
    for (int y = 0; y < kSmallH; ++y) {
        for (int x = 0; x < kSmallW; ++x) {
            f.src->pixels[y * kSmallW + x] = f.src->pixels[(2 * y) * kFrameW + 2 * x];
        }
    }
    f.Run(bench, 1, path);
}

// Not a viewer step: what looking up every sample's colour costs by itself, for the same 8-bit
// frame and a table of the same size, nothing written. Every form of the 8-bit raw view that
// has no vector table lookup (AVX-512 VBMI) makes these lookups and more, so where this takes
// more than a goal, only such a lookup can meet it.
void Raw8Lookups(benchmark::State& bench) {
    CFrameFixture f;
    f.UseRaw8();
    uint32_t colourOf[256];
    for (uint32_t k = 0; k < 256; ++k) {
        colourOf[k] = k * 0x010101u;
    }
    benchmark::DoNotOptimize(colourOf);
    const uint8_t* in = f.src->pixels;
    const size_t n = size_t{kFrameW} * kFrameH;
    for (auto _ : bench) {
        uint32_t a = 0;
        uint32_t b = 0;
        for (size_t p = 0; p + 4 <= n; p += 4) {
            uint32_t s;
            std::memcpy(&s, in + p, sizeof s);
            a ^= colourOf[s & 255];
            b ^= colourOf[(s >> 8) & 255];
            s >>= 16;
            a ^= colourOf[s & 255];
            b ^= colourOf[s >> 8];
        }
        benchmark::DoNotOptimize(a ^ b);
    }
}

// The cases in this order, each on the dispatch's kernels and then on every path.
void RegisterCases() {
    PrintDispatch();
    RegisterWithPaths("ColorizeNormal", ColorizeNormal);
    RegisterWithPaths("ColorizeSegmentation", ColorizeSegmentation);
    RegisterWithPaths("ColorizeRaw16", ColorizeRaw16);
    RegisterWithPaths("ColorizeRaw8Table256", ColorizeRaw8Table256);
    RegisterWithPaths("ColorizeNormal320", ColorizeNormal320);
    RegisterWithPaths("ColorizeRaw8Qvga", ColorizeRaw8Qvga);
    RegisterWithPaths("ColorizeRaw16Grey", ColorizeRaw16Grey);
    RegisterWithPaths("ColorizeRaw8Keeping", ColorizeRaw8Keeping);
    benchmark::RegisterBenchmark("Raw8Lookups", Raw8Lookups)->ComputeStatistics("min", MinOf);
}

}  // namespace

BENCHMARK(CopyFloor)->ComputeStatistics("min", MinOf);

ZOLV_BENCH_MAIN_WITH(RegisterCases)
