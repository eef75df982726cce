// Small seeded generator: the same seed gives the same sequence on every machine.
#pragma once

#include <cstdint>

namespace simcam {

class CSimRandom {
public:
    explicit CSimRandom(uint64_t seed) : m_nState(seed) {}

    // splitmix64: fast, well mixed, fully specified.
    uint64_t Next() { return Mix(m_nState += kStep); }

    // Roughly normal with mean 0 and deviation 1: the sum of four 16-bit uniforms.
    float NextGaussian() { return Gaussian(Next()); }

    // Uniform on [0, 1).
    float NextUnit() { return Unit(Next()); }

    // The n-th number (n >= 1) a generator seeded with seed hands out: each number depends on
    // its place alone, so any of them can be had without the ones before it.
    static uint64_t NumberAt(uint64_t seed, uint64_t n) { return Mix(seed + n * kStep); }

    // What NextGaussian and NextUnit make of a number.
    static float Gaussian(uint64_t r) {
        const float sum = static_cast<float>(r & 0xFFFF) + static_cast<float>((r >> 16) & 0xFFFF) +
                          static_cast<float>((r >> 32) & 0xFFFF) +
                          static_cast<float>((r >> 48) & 0xFFFF);
        // Mean 4 * 32767.5, deviation sqrt(4 / 12) * 65536.
        return (sum - 131070.0f) * (1.0f / 37837.2f);
    }
    static float Unit(uint64_t r) { return static_cast<float>(r >> 40) * (1.0f / 16777216.0f); }

    // What the state advances by for each number.
    static constexpr uint64_t kStep = 0x9E3779B97F4A7C15ull;

private:
    static uint64_t Mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    uint64_t m_nState;
};

// Mixes the seed with a frame index so every frame has its own independent sequence.
inline uint64_t FrameSeed(uint32_t seed, uint32_t frameIndex) {
    CSimRandom mix((uint64_t{seed} << 32) ^ frameIndex ^ 0xC0FFEE1234567ull);
    mix.Next();
    return mix.Next();
}

}  // namespace simcam
