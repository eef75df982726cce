// What the processor reports, decoded into the level the kernels may use; the override; and
// the dispatch, which must never pick a form the processor cannot run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "pipeline/simd/ColourDispatch.h"
#include "platform/simd/CpuFeatures.h"
#include "platform/simd/StretchDispatch.h"

namespace {

// The feature bits as the processor manuals number them.
constexpr uint32_t kSse2 = 1u << 26;                               // leaf 1 edx
constexpr uint32_t kSsse3 = 1u << 9, kSse41 = 1u << 19;            // leaf 1 ecx
constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;           // leaf 1 ecx
constexpr uint32_t kAvx2 = 1u << 5;                                // leaf 7 ebx
constexpr uint32_t kF = 1u << 16, kBw = 1u << 30, kVl = 1u << 31;  // leaf 7 ebx
constexpr uint32_t kVbmi = 1u << 1;                                // leaf 7 ecx
constexpr uint32_t kFp16 = 1u << 23;                               // leaf 7 edx
constexpr uint32_t kAvx512 = kF | kBw | kVl;

struct DecodeCase {
    const char* name;
    const char* vendor;  // 12 characters
    uint32_t maxLeaf, eax1, ecx1, edx1, ebx7, ecx7;
    uint64_t xcr0;
    CpuVendor wantVendor;
    int wantFamily, wantModel;
    SimdLevel wantLevel;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

CpuidWords Words(const DecodeCase& c) {
    CpuidWords w{};
    std::memcpy(w.vendor, c.vendor, 12);
    w.maxLeaf = c.maxLeaf;
    w.leaf1Eax = c.eax1;
    w.leaf1Ecx = c.ecx1;
    w.leaf1Edx = c.edx1;
    w.leaf7Ebx = c.ebx7;
    w.leaf7Ecx = c.ecx7;
    w.xcr0 = c.xcr0;
    return w;
}

constexpr uint32_t kAllSse = kSsse3 | kSse41;
constexpr uint32_t kAvxOs = kAllSse | kOsxsave | kAvx;
constexpr CpuVendor kI = CpuVendor::kIntel, kA = CpuVendor::kAmd, kO = CpuVendor::kOther;
using L = SimdLevel;

const DecodeCase kDecodeCases[] = {
    // name              vendor          max   eax1        ecx1               edx1
    //   ebx7                 ecx7   xcr0   vendor family model level
    {"Zen5", "AuthenticAMD", 0x10, 0x00B00F21, kAvxOs, kSse2, kAvx2 | kAvx512, kVbmi, 0xE7, kA, 26,
     2, L::kAvx512},
    {"SapphireRapids", "GenuineIntel", 0x20, 0x000806F8, kAvxOs, kSse2, kAvx2 | kAvx512, kVbmi,
     0x2E7, kI, 6, 0x8F, L::kAvx512},
    {"SkylakeXHasNoVbmi", "GenuineIntel", 0x16, 0x00050654, kAvxOs, kSse2, kAvx2 | kAvx512, 0, 0xE7,
     kI, 6, 0x55, L::kAvx2},
    {"Haswell", "GenuineIntel", 0xD, 0x000306C3, kAvxOs, kSse2, kAvx2, 0, 0x7, kI, 6, 0x3C,
     L::kAvx2},
    {"OsSavesNoZmm", "GenuineIntel", 0x20, 0x000806F8, kAvxOs, kSse2, kAvx2 | kAvx512, kVbmi, 0x7,
     kI, 6, 0x8F, L::kAvx2},
    {"OsSavesNoYmm", "AuthenticAMD", 0x10, 0x00A00F11, kAvxOs, kSse2, kAvx2 | kAvx512, kVbmi, 0x3,
     kA, 25, 1, L::kSse},
    {"NoOsxsaveIgnoresXcr0", "AuthenticAMD", 0x10, 0x00A00F11, kAllSse | kAvx, kSse2,
     kAvx2 | kAvx512, kVbmi, 0xE7, kA, 25, 1, L::kSse},
    {"Leaf7BeyondMaxLeaf", "GenuineIntel", 0x6, 0x000306C3, kAvxOs, kSse2, kAvx2, 0, 0x7, kI, 6,
     0x3C, L::kSse},
    {"Penryn", "GenuineIntel", 0xD, 0x00010676, kAllSse, kSse2, 0, 0, 0, kI, 6, 0x17, L::kSse},
    {"MeromHasNoSse41", "GenuineIntel", 0xA, 0x000006F6, kSsse3, kSse2, 0, 0, 0, kI, 6, 0xF,
     L::kScalar},
    {"PentiumProHasNoSse2", "GenuineIntel", 0x2, 0x00000619, 0, 0, 0, 0, 0, kI, 6, 1, L::kScalar},
    {"NoLeaf1", "GenuineIntel", 0x0, 0x000806F8, kAvxOs, kSse2, kAvx2, 0, 0x7, kI, 0, 0,
     L::kScalar},
    {"OtherVendor", "HygonGenuine", 0xD, 0x00900F01, kAvxOs, kSse2, kAvx2, 0, 0x7, kO, 24, 0,
     L::kAvx2},
};

class DecodeCpuidTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCpuidTest, VendorFamilyModelAndLevel) {
    const DecodeCase& c = GetParam();
    const CpuFeatures cpu = DecodeCpuid(Words(c));
    EXPECT_EQ(cpu.vendor, c.wantVendor);
    EXPECT_STREQ(cpu.vendorId, std::string(c.vendor, 12).c_str());
    EXPECT_EQ(cpu.family, c.wantFamily);
    EXPECT_EQ(cpu.model, c.wantModel);
    EXPECT_EQ(cpu.level, c.wantLevel) << "got " << SimdLevelName(cpu.level);
}

INSTANTIATE_TEST_SUITE_P(Processors, DecodeCpuidTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             return info.param.name;
                         });

// Sapphire Rapids and Zen 5 with and without AVX-512 FP16 (Zen 5 has none: a made-up bit), and
// an operating system that saves no ZMM registers.
struct GatherCase {
    const char* name;
    const char* vendor;
    uint32_t eax1, edx7;
    uint64_t xcr0;
    bool bFast;
};

const GatherCase kGatherCases[] = {
    {"IntelWithFp16", "GenuineIntel", 0x000806F8, kFp16, 0xE7, true},
    {"IntelWithoutFp16", "GenuineIntel", 0x000806F8, 0, 0xE7, false},
    {"IntelWithFp16NoZmm", "GenuineIntel", 0x000806F8, kFp16, 0x7, false},
    {"AmdWithFp16Bit", "AuthenticAMD", 0x00B00F21, kFp16, 0xE7, false},
    {"Amd", "AuthenticAMD", 0x00B00F21, 0, 0xE7, false},
};

CpuFeatures Decode(const GatherCase& c) {
    CpuidWords w{};
    std::memcpy(w.vendor, c.vendor, 12);
    w.maxLeaf = 0x20;
    w.leaf1Eax = c.eax1;
    w.leaf1Ecx = kAvxOs;
    w.leaf1Edx = kSse2;
    w.leaf7Ebx = kAvx2 | kAvx512;
    w.leaf7Ecx = kVbmi;
    w.leaf7Edx = c.edx7;
    w.xcr0 = c.xcr0;
    return DecodeCpuid(w);
}

TEST(DecodeCpuidTest, FastGathersOnlyOnIntelCoresWithAvx512Fp16) {
    for (const GatherCase& c : kGatherCases) {
        EXPECT_EQ(Decode(c).fastGathers, c.bFast) << c.name;
    }
}

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
TEST(DetectCpuTest, AgreesWithTheCompilersOwnDetection) {
    // The compiler's runtime reads the same cpuid and xgetbv words; a wrong bit in our decoding
    // shows here on any machine that has (or lacks) that feature.
    SimdLevel want = SimdLevel::kScalar;
    if (__builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3") &&
        __builtin_cpu_supports("sse4.1")) {
        want = SimdLevel::kSse;
        if (__builtin_cpu_supports("avx2")) {
            want = SimdLevel::kAvx2;
            if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi")) {
                want = SimdLevel::kAvx512;
            }
        }
    }
    const CpuFeatures cpu = DetectCpu();
    EXPECT_EQ(cpu.level, want) << "got " << SimdLevelName(cpu.level);
    EXPECT_EQ(cpu.vendor == CpuVendor::kIntel, __builtin_cpu_is("intel") != 0);
    EXPECT_EQ(cpu.vendor == CpuVendor::kAmd, __builtin_cpu_is("amd") != 0);
    EXPECT_EQ(cpu.fastGathers, want == SimdLevel::kAvx512 && __builtin_cpu_is("intel") != 0 &&
                                   __builtin_cpu_supports("avx512fp16") != 0);
}
#endif

TEST(SimdLevelTest, NamesParseBackAndNothingElseDoes) {
    for (int i = 0; i < kSimdLevelCount; ++i) {
        const auto level = static_cast<SimdLevel>(i);
        EXPECT_EQ(ParseSimdLevel(SimdLevelName(level)), level);
    }
    for (const char* bad : {"", "AVX2", "avx", "sse2", "avx512 ", "neon", "4"}) {
        EXPECT_EQ(ParseSimdLevel(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(SimdLevelTest, CapLowersButNeverRaises) {
    CpuFeatures cpu;
    cpu.level = SimdLevel::kAvx2;
    EXPECT_EQ(CapLevel(cpu, SimdLevel::kSse).level, SimdLevel::kSse);
    EXPECT_EQ(CapLevel(cpu, SimdLevel::kAvx512).level, SimdLevel::kAvx2);
    EXPECT_EQ(CapLevel(cpu, SimdLevel::kScalar).level, SimdLevel::kScalar);
}

TEST(SimdLevelTest, ProcessCpuIsTheDetectedOneCappedByTheOverride) {
    // ctest runs this program with ZOLV_SIMD set to each level too.
    const SimdLevel detected = DetectCpu().level;
    const char* wanted = std::getenv("ZOLV_SIMD");
    const std::optional<SimdLevel> cap = wanted != nullptr ? ParseSimdLevel(wanted) : std::nullopt;
    const SimdLevel want = cap && *cap < detected ? *cap : detected;
    EXPECT_EQ(ProcessCpu().level, want) << "ZOLV_SIMD=" << (wanted ? wanted : "(unset)");
}

// ---- the dispatch ----

// Whether entry `kernel` of `got` is that of `from`.
bool SameColourKernel(const ColourKernels& got, const ColourKernels& from, ColourKernel kernel) {
    switch (kernel) {
        case ColourKernel::kDepthRow:
            return got.depthRow == from.depthRow;
        case ColourKernel::kDepthPairRows:
            return got.depthPairRows == from.depthPairRows;
        case ColourKernel::kDepthBlockRow:
            return got.depthBlockRow == from.depthBlockRow;
        case ColourKernel::kWordsClamped:
            return got.wordsClamped == from.wordsClamped;
        case ColourKernel::kWordsShifted:
            return got.wordsShifted == from.wordsShifted;
        case ColourKernel::kBytes:
            return got.bytes == from.bytes;
        case ColourKernel::kBytesKeeping:
            return got.bytesKeeping == from.bytesKeeping;
    }
    return false;
}

bool SameStretchKernel(const StretchKernels& got, const StretchKernels& from,
                       StretchKernel kernel) {
    switch (kernel) {
        case StretchKernel::kReverse:
            return got.reverse == from.reverse;
        case StretchKernel::kReversePairs:
            return got.reversePairs == from.reversePairs;
        case StretchKernel::kMapped:
            return got.mapped == from.mapped;
    }
    return false;
}

class DispatchTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DispatchTest, TakesEveryKernelFromALevelTheProcessorRuns) {
    const CpuFeatures cpu = DecodeCpuid(Words(GetParam()));
    const ColourKernels colour = ChooseColourKernels(cpu);
    for (int i = 0; i < kColourKernelCount; ++i) {
        const auto kernel = static_cast<ColourKernel>(i);
        const SimdLevel level = ChosenColourLevel(kernel, cpu);
        EXPECT_TRUE(cpu.Runs(level)) << ColourKernelName(kernel);
        EXPECT_TRUE(SameColourKernel(colour, ColourKernelsWrittenFor(level), kernel))
            << ColourKernelName(kernel) << " not the form of " << SimdLevelName(level);
        EXPECT_FALSE(SameColourKernel(colour, ColourKernels{}, kernel)) << ColourKernelName(kernel);
    }
    const StretchKernels stretch = ChooseStretchKernels(cpu);
    for (int i = 0; i < kStretchKernelCount; ++i) {
        const auto kernel = static_cast<StretchKernel>(i);
        const SimdLevel level = ChosenStretchLevel(kernel, cpu);
        EXPECT_TRUE(cpu.Runs(level)) << StretchKernelName(kernel);
        EXPECT_TRUE(SameStretchKernel(stretch, StretchKernelsWrittenFor(level), kernel))
            << StretchKernelName(kernel) << " not the form of " << SimdLevelName(level);
        EXPECT_FALSE(SameStretchKernel(stretch, StretchKernels{}, kernel))
            << StretchKernelName(kernel);
    }
}

INSTANTIATE_TEST_SUITE_P(Processors, DispatchTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             return info.param.name;
                         });

TEST(DispatchTest, GatheringFormsOnlyWhereGathersAreFast) {
    for (const GatherCase& c : kGatherCases) {
        const CpuFeatures cpu = Decode(c);
        const SimdLevel gathering = c.bFast ? SimdLevel::kAvx512 : SimdLevel::kAvx2;
        for (const ColourKernel k : {ColourKernel::kDepthPairRows, ColourKernel::kWordsClamped,
                                     ColourKernel::kWordsShifted}) {
            EXPECT_EQ(ChosenColourLevel(k, cpu), gathering) << c.name << " " << ColourKernelName(k);
        }
        // The byte permutations do not gather: every processor that runs them takes them, but
        // for 32-bit code, which takes the form that fits its eight vector registers.
        if (cpu.Runs(SimdLevel::kAvx512)) {
#if defined(__i386__)
            EXPECT_EQ(ChosenColourLevel(ColourKernel::kBytes, cpu), SimdLevel::kSse) << c.name;
#else
            EXPECT_EQ(ChosenColourLevel(ColourKernel::kBytes, cpu), SimdLevel::kAvx512) << c.name;
#endif
        }
    }
}

TEST(DispatchTest, OnePathTakesItsOwnFormsAndTheNearestNarrowerOnesForTheRest) {
    for (int l = 0; l < kSimdLevelCount; ++l) {
        const auto level = static_cast<SimdLevel>(l);
        const ColourKernels colour = ColourKernelsOn(level);
        for (int i = 0; i < kColourKernelCount; ++i) {
            const auto kernel = static_cast<ColourKernel>(i);
            int from = l;
            while (from > 0 &&
                   SameColourKernel(ColourKernelsWrittenFor(static_cast<SimdLevel>(from)),
                                    ColourKernels{}, kernel)) {
                --from;
            }
            EXPECT_TRUE(SameColourKernel(
                colour, ColourKernelsWrittenFor(static_cast<SimdLevel>(from)), kernel))
                << SimdLevelName(level) << " " << ColourKernelName(kernel);
        }
        const StretchKernels stretch = StretchKernelsOn(level);
        EXPECT_NE(stretch.reverse, nullptr);
        EXPECT_NE(stretch.reversePairs, nullptr);
        EXPECT_NE(stretch.mapped, nullptr);
    }
}

TEST(DispatchTest, TheActiveKernelsAreTheChoiceForThisProcess) {
    const ColourKernels chosen = ChooseColourKernels(ProcessCpu());
    for (int i = 0; i < kColourKernelCount; ++i) {
        const auto kernel = static_cast<ColourKernel>(i);
        EXPECT_TRUE(SameColourKernel(ActiveColourKernels(), chosen, kernel))
            << ColourKernelName(kernel);
    }
    const StretchKernels stretch = ChooseStretchKernels(ProcessCpu());
    for (int i = 0; i < kStretchKernelCount; ++i) {
        const auto kernel = static_cast<StretchKernel>(i);
        EXPECT_TRUE(SameStretchKernel(ActiveStretchKernels(), stretch, kernel))
            << StretchKernelName(kernel);
    }
}

}  // namespace
