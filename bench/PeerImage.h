// The peer benchmark's input, shared by its two files: the viewer's side and OpenCV's (which
// live apart because OpenCV's headers name a global CpuFeatures of their own).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kSmallW = 320;
inline constexpr int kSmallH = 240;
inline constexpr int kViewW = 640;
inline constexpr int kViewH = 480;
inline constexpr int kEndShownDepth = 8000;  // the viewer shows depths below 8 m

// A far wall, a nearer slope and a blob, with some missing measurements.
inline std::vector<uint16_t> SmallDepthImage() {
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

// The OpenCV side, in peer_opencv.cpp.
void OpenCvPeer(benchmark::State& state);
