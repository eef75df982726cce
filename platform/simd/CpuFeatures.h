// What the processor can run, asked once: its vendor, name and the instruction-set level the
// vector kernels may use. ZOLV_SIMD=scalar|sse|avx2|avx512 in the environment lowers that level
// and makes every kernel take that level's form instead of the timed choice (for tests and
// benchmarks); it never raises it above what the processor has.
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
    char vendor[12];           // leaf 0: ebx, edx, ecx
    uint32_t maxLeaf;          // leaf 0: eax
    uint32_t leaf1Eax;         // family and model
    uint32_t leaf1Ecx;         // SSSE3, SSE4.1, OSXSAVE, AVX
    uint32_t leaf1Edx;         // SSE2
    uint32_t leaf7Ebx;         // AVX2, AVX-512 F, BW, VL
    uint32_t leaf7Ecx;         // AVX-512 VBMI
    uint64_t xcr0;             // 0 unless OSXSAVE
    uint32_t maxExtendedLeaf;  // leaf 0x80000000: eax
    char brand[48];            // leaves 0x80000002 to 0x80000004: eax, ebx, ecx, edx each
};

struct CpuFeatures {
    CpuVendor vendor = CpuVendor::kOther;
    char vendorId[13] = {};  // as cpuid gives it, e.g. "AuthenticAMD"
    int family = 0;          // with the extended family and model folded in
    int model = 0;
    // The name it gives itself, printable ASCII without the padding; empty when it gives none.
    char brand[49] = {};
    SimdLevel level = SimdLevel::kScalar;  // the highest level it runs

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

// The level ZOLV_SIMD names, lowered to what the processor runs; nothing when it names none,
// and then each kernel family times its forms instead.
std::optional<SimdLevel> ForcedSimdLevel();
