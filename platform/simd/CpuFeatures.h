// What the processor can run, asked once: its vendor and the instruction-set level the vector
// kernels may use. ZOLV_SIMD=scalar|sse|avx2|avx512 in the environment lowers that level (for
// tests and benchmarks); it never raises it above what the processor has.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Each level includes the ones before it.
enum class SimdLevel : uint8_t {
    kScalar,  // the target's baseline only (on 32-bit x86 that is no SSE at all)
    kSse,     // SSSE3 and SSE4.1
    kAvx2,    // AVX2
    kAvx512,  // AVX-512 F, BW, VL and VBMI (byte permutations across a register)
};
inline constexpr int kSimdLevelCount = 4;

enum class CpuVendor : uint8_t { kOther, kIntel, kAmd };

// The cpuid and xgetbv words that decide the level: what the processor reports and what
// register state the operating system saves on a thread switch.
struct CpuidWords {
    char vendor[12];    // leaf 0: ebx, edx, ecx
    uint32_t maxLeaf;   // leaf 0: eax
    uint32_t leaf1Eax;  // family and model
    uint32_t leaf1Ecx;  // SSSE3, SSE4.1, OSXSAVE, AVX
    uint32_t leaf1Edx;  // SSE2
    uint32_t leaf7Ebx;  // AVX2, AVX-512 F, BW, VL
    uint32_t leaf7Ecx;  // AVX-512 VBMI
    uint32_t leaf7Edx;  // AVX-512 FP16
    uint64_t xcr0;      // 0 unless OSXSAVE
};

struct CpuFeatures {
    CpuVendor vendor = CpuVendor::kOther;
    char vendorId[13] = {};  // as cpuid gives it, e.g. "AuthenticAMD"
    int family = 0;          // with the extended family and model folded in
    int model = 0;
    SimdLevel level = SimdLevel::kScalar;  // the highest level it runs
    // Its 16-lane gathers fetch table entries faster than loads one at a time: Intel cores with
    // AVX-512 FP16 (Sapphire Rapids and later), which the microcode against Gather Data
    // Sampling does not slow down. Not AMD's, nor older Intel cores, where gathers measure or
    // are documented as slower (docs/performance.md).
    bool fastGathers = false;

    bool Runs(SimdLevel wanted) const { return wanted <= level; }
};

CpuFeatures DecodeCpuid(const CpuidWords& words);

// This processor, asked through cpuid (scalar on processors we have no vector kernels for).
CpuFeatures DetectCpu();

// "scalar", "sse", "avx2", "avx512"; anything else is no level.
std::optional<SimdLevel> ParseSimdLevel(std::string_view name);
const char* SimdLevelName(SimdLevel level);

// cpu with its level lowered to at most cap.
CpuFeatures CapLevel(CpuFeatures cpu, SimdLevel cap);

// The processor as the kernels of this process see it: detected on the first call, lowered by
// ZOLV_SIMD when that names a level. The same answer for the whole process.
const CpuFeatures& ProcessCpu();
