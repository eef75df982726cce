#include "platform/simd/CpuFeatures.h"

#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define ZOLV_CPUID 1
#endif

namespace {

constexpr uint32_t Bit(int n) {
    return uint32_t{1} << n;
}

// Leaf 1.
constexpr uint32_t kEdxSse2 = Bit(26);
constexpr uint32_t kEcxSsse3 = Bit(9);
constexpr uint32_t kEcxSse41 = Bit(19);
constexpr uint32_t kEcxOsxsave = Bit(27);
constexpr uint32_t kEcxAvx = Bit(28);
// Leaf 7, sub-leaf 0.
constexpr uint32_t kEbxAvx2 = Bit(5);
constexpr uint32_t kEbxAvx512f = Bit(16);
constexpr uint32_t kEbxAvx512bw = Bit(30);
constexpr uint32_t kEbxAvx512vl = Bit(31);
constexpr uint32_t kEcxAvx512vbmi = Bit(1);
// The extended leaves that hold the processor's name.
constexpr uint32_t kBrandFirstLeaf = 0x80000002;
constexpr uint32_t kBrandLastLeaf = 0x80000004;
// Register state the operating system saves: XMM and YMM; the mask registers and all of ZMM.
constexpr uint64_t kXcr0Ymm = 0x6;
constexpr uint64_t kXcr0Zmm = 0xE6;

bool All(uint64_t word, uint64_t bits) {
    return (word & bits) == bits;
}

// A processor without extended leaves answers leaf 0x80000000 with whatever its highest basic
// leaf holds, not with a number of this range.
bool HasBrandLeaves(uint32_t maxExtendedLeaf) {
    return (maxExtendedLeaf & 0xFFFF0000u) == 0x80000000u && maxExtendedLeaf >= kBrandLastLeaf;
}

// The name as the leaves hold it, up to its first NUL, without the spaces some processors pad
// it with on either side; anything but printable ASCII shown as '?', as it ends up in text.
void DecodeBrand(const CpuidWords& w, char (&out)[49]) {
    out[0] = '\0';
    if (!HasBrandLeaves(w.maxExtendedLeaf)) {
        return;
    }
    size_t end = 0;
    while (end < sizeof w.brand && w.brand[end] != '\0') {
        ++end;
    }
    size_t begin = 0;
    while (begin < end && w.brand[begin] == ' ') {
        ++begin;
    }
    while (end > begin && w.brand[end - 1] == ' ') {
        --end;
    }
    size_t n = 0;
    for (size_t i = begin; i < end; ++i) {
        const auto c = static_cast<unsigned char>(w.brand[i]);
        out[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    out[n] = '\0';
}

}  // namespace

CpuFeatures DecodeCpuid(const CpuidWords& w) {
    CpuFeatures cpu;
    std::memcpy(cpu.vendorId, w.vendor, sizeof w.vendor);
    cpu.vendorId[sizeof w.vendor] = '\0';
    DecodeBrand(w, cpu.brand);
    if (std::memcmp(w.vendor, "GenuineIntel", 12) == 0) {
        cpu.vendor = CpuVendor::kIntel;
    } else if (std::memcmp(w.vendor, "AuthenticAMD", 12) == 0) {
        cpu.vendor = CpuVendor::kAmd;
    }
    if (w.maxLeaf < 1) {
        return cpu;
    }
    const int baseFamily = static_cast<int>((w.leaf1Eax >> 8) & 0xF);
    cpu.family = baseFamily;
    cpu.model = static_cast<int>((w.leaf1Eax >> 4) & 0xF);
    if (baseFamily == 0xF) {
        cpu.family += static_cast<int>((w.leaf1Eax >> 20) & 0xFF);
    }
    if (baseFamily == 0x6 || baseFamily == 0xF) {
        cpu.model += static_cast<int>((w.leaf1Eax >> 16) & 0xF) << 4;
    }

    if (!All(w.leaf1Edx, kEdxSse2) || !All(w.leaf1Ecx, kEcxSsse3 | kEcxSse41)) {
        return cpu;
    }
    cpu.level = SimdLevel::kSse;
    // A processor with AVX2 whose operating system does not save the YMM registers cannot
    // use them: a thread switch would lose their upper halves.
    const uint64_t xcr0 = All(w.leaf1Ecx, kEcxOsxsave) ? w.xcr0 : 0;
    if (w.maxLeaf < 7 || !All(w.leaf1Ecx, kEcxAvx) || !All(xcr0, kXcr0Ymm) ||
        !All(w.leaf7Ebx, kEbxAvx2)) {
        return cpu;
    }
    cpu.level = SimdLevel::kAvx2;
    if (All(xcr0, kXcr0Zmm) && All(w.leaf7Ebx, kEbxAvx512f | kEbxAvx512bw | kEbxAvx512vl) &&
        All(w.leaf7Ecx, kEcxAvx512vbmi)) {
        cpu.level = SimdLevel::kAvx512;
    }
    return cpu;
}

CpuFeatures DetectCpu() {
    CpuidWords w{};
#if defined(ZOLV_CPUID)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) {
        return CpuFeatures{};
    }
    w.maxLeaf = a;
    std::memcpy(w.vendor, &b, 4);
    std::memcpy(w.vendor + 4, &d, 4);
    std::memcpy(w.vendor + 8, &c, 4);
    if (w.maxLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        w.leaf1Eax = a;
        w.leaf1Ecx = c;
        w.leaf1Edx = d;
    }
    if (w.maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        w.leaf7Ebx = b;
        w.leaf7Ecx = c;
    }
    __cpuid(0x80000000, a, b, c, d);
    w.maxExtendedLeaf = a;
    if (HasBrandLeaves(w.maxExtendedLeaf)) {
        for (uint32_t leaf = kBrandFirstLeaf; leaf <= kBrandLastLeaf; ++leaf) {
            __cpuid(leaf, a, b, c, d);
            const uint32_t words[] = {a, b, c, d};
            std::memcpy(w.brand + size_t{16} * (leaf - kBrandFirstLeaf), words, sizeof words);
        }
    }
    if (All(w.leaf1Ecx, kEcxOsxsave)) {
        // xgetbv exists exactly when OSXSAVE is set; written out because its intrinsic needs
        // the whole file built for XSAVE.
        uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        w.xcr0 = (uint64_t{hi} << 32) | lo;
    }
#endif
    return DecodeCpuid(w);
}

std::optional<SimdLevel> ParseSimdLevel(std::string_view name) {
    for (int i = 0; i < kSimdLevelCount; ++i) {
        const auto level = static_cast<SimdLevel>(i);
        if (name == SimdLevelName(level)) {
            return level;
        }
    }
    return std::nullopt;
}

const char* SimdLevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::kScalar:
            return "scalar";
        case SimdLevel::kSse:
            return "sse";
        case SimdLevel::kAvx2:
            return "avx2";
        case SimdLevel::kAvx512:
            return "avx512";
    }
    return "scalar";
}

CpuFeatures CapLevel(CpuFeatures cpu, SimdLevel cap) {
    if (cap < cpu.level) {
        cpu.level = cap;
    }
    return cpu;
}

namespace {

std::optional<SimdLevel> NamedInEnvironment() {
    const char* wanted = std::getenv("ZOLV_SIMD");
    return wanted != nullptr ? ParseSimdLevel(wanted) : std::nullopt;
}

}  // namespace

const CpuFeatures& ProcessCpu() {
    static const CpuFeatures cpu = [] {
        CpuFeatures detected = DetectCpu();
        if (const std::optional<SimdLevel> cap = NamedInEnvironment()) {
            detected = CapLevel(detected, *cap);
        }
        return detected;
    }();
    return cpu;
}

std::optional<SimdLevel> ForcedSimdLevel() {
    static const std::optional<SimdLevel> forced =
        NamedInEnvironment() ? std::optional<SimdLevel>(ProcessCpu().level) : std::nullopt;
    return forced;
}
