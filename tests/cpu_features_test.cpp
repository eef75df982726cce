// What the processor reports, decoded into its name and the level the kernels may use; the
// override; and the dispatch, which must never time or take a form the processor cannot run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "pipeline/simd/ColourDispatch.h"
#include "platform/simd/CpuFeatures.h"
#include "platform/simd/StretchDispatch.h"
#include "tests/support/KernelForms.h"
#include "tests/support/ZeroAllocSwitch.h"

namespace {

// The feature bits as the processor manuals number them.
constexpr uint32_t kSse2 = 1u << 26;                               // leaf 1 edx
// Both are needed for kSse: the Merom case has kSsse3 without kSse41 and is expected to stay at
// kScalar.
constexpr uint32_t kSsse3 = 1u << 9, kSse41 = 1u << 19;            // leaf 1 ecx
// kOsxsave tells that the system has turned on XCR0 and that it can be read. Without it the xcr0
// word means nothing, which is what the NoOsxsaveIgnoresXcr0 case checks.
constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;           // leaf 1 ecx
constexpr uint32_t kAvx2 = 1u << 5;                                // leaf 7 ebx
constexpr uint32_t kF = 1u << 16, kBw = 1u << 30, kVl = 1u << 31;  // leaf 7 ebx
constexpr uint32_t kVbmi = 1u << 1;                                // leaf 7 ecx
// The leaf 7 ebx part only. The kAvx512 level also needs kVbmi from ecx, so the Skylake-X case,
// with these three bits but no VBMI, is expected at kAvx2.
constexpr uint32_t kAvx512 = kF | kBw | kVl;

// One pretend processor: the raw words that go into DecodeCpuid, then what has to come out. The
// dispatch tests reuse the same cases, so a new row is also run through the kernel choice.
struct DecodeCase {
    const char* name;
    const char* vendor;  // 12 characters
    // maxLeaf bounds which of the other words count. With 6, leaf 7 is not there, so the AVX2 bit
    // in ebx7 is ignored and the level stays kSse; with 0, even leaf 1 is ignored and family and
    // model are 0.
    uint32_t maxLeaf, eax1, ecx1, edx1, ebx7, ecx7;
    // The register states the system saves: 0x3 has no YMM state, 0x7 adds it, and 0xE7 adds the
    // mask and ZMM states. A feature bit without its saved state must not raise the level.
    uint64_t xcr0;
    CpuVendor wantVendor;
    int wantFamily, wantModel;
    SimdLevel wantLevel;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// The brand words and maxExtendedLeaf stay zero, as these cases do not look at the name. The
// vendor is copied as 12 bare characters, without a terminator.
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

// Family and model come out of eax1. For 0x00B00F21 the base family is 15, so the extended family
// 0x0B is added: 15 + 11 = 26, with model 2. For 0x000806F8 the family is 6, and the extended
// model 8 goes in front of the base model 0xF: 0x8F. Several rows differ from a neighbour in one
// respect only, such as xcr0 or maxLeaf, so a failure points at the rule that broke.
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
    // The expected string is built from exactly 12 characters, so vendorId must end right after
    // them, although the raw words hold no terminator.
    EXPECT_STREQ(cpu.vendorId, std::string(c.vendor, 12).c_str());
    EXPECT_EQ(cpu.family, c.wantFamily);
    EXPECT_EQ(cpu.model, c.wantModel);
    EXPECT_EQ(cpu.level, c.wantLevel) << "got " << SimdLevelName(cpu.level);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Processors, DecodeCpuidTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             return info.param.name;
                         });

// The name from the three brand leaves, as processors pad it and as a broken one might give it.
struct BrandCase {
    const char* name;
    // The name takes leaves 0x80000002 to 0x80000004, so 0x80000003 is one too few and gives an
    // empty name. A larger number is not enough either: 0x8FFF0008 is no believable extended leaf
    // and gives an empty name too.
    uint32_t maxExtendedLeaf;
    const char* leaves;  // up to 48 characters, the rest of the 48 bytes NUL
    // Given by hand because strlen would stop at a NUL inside: "Left\0Right" is 4 + 1 + 5 = 10
    // bytes. It must not exceed 48, the size of the brand words it is copied into.
    size_t length;       // of leaves, NULs inside included
    const char* want;
};

const BrandCase kBrandCases[] = {
    {"AsGiven", 0x80000008, "AMD EPYC 7B13 64-Core Processor", 31,
     "AMD EPYC 7B13 64-Core Processor"},
    {"IntelPadsOnTheLeft", 0x80000008, "       Intel(R) Xeon(R) CPU E5-2680 v2 @ 2.80GHz", 48,
     "Intel(R) Xeon(R) CPU E5-2680 v2 @ 2.80GHz"},
    {"PaddedOnTheRight", 0x80000004, "Some CPU   ", 11, "Some CPU"},
    {"AllFortyEightWithoutNul", 0x80000004, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv", 48,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"},
    {"EndsAtTheFirstNul", 0x80000004, "Left\0Right", 10, "Left"},
    {"UnprintableShownAsQuestionMarks", 0x80000004, "A\tB\x7F\xC3\xA9", 6, "A?B???"},
    {"OnlySpaces", 0x80000004, "        ", 8, ""},
    {"TooFewExtendedLeaves", 0x80000003, "Half a name", 11, ""},
    {"NoExtendedLeavesAtAll", 0x0000000D, "Garbage of leaf 13", 18, ""},
    {"ExtendedLeafOutOfRange", 0x8FFF0008, "Garbage", 7, ""},
};

// A plain TEST, so it loops over its table itself. The parameterised tests register under the
// Processors/ prefix, which keeps the two suites of this name apart.
TEST(DecodeCpuidTest, BrandIsTheNameWithoutPaddingAndInPrintableCharacters) {
    for (const BrandCase& c : kBrandCases) {
        // Fresh for each case, so that the bytes after a short name are NUL and not left over from
        // the case before.
        CpuidWords w{};
        std::memcpy(w.vendor, "AuthenticAMD", 12);
        w.maxExtendedLeaf = c.maxExtendedLeaf;
        // The case of 48 characters fills the words completely and leaves no NUL, so the decoding
        // has to end the name itself.
        std::memcpy(w.brand, c.leaves, c.length);
        EXPECT_STREQ(DecodeCpuid(w).brand, c.want) << c.name;
    }
}

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
TEST(DetectCpuTest, AgreesWithTheCompilersOwnDetection) {
    // The compiler's runtime reads the same cpuid and xgetbv words; a wrong bit in our decoding
    // shows here on any machine that has (or lacks) that feature.
    SimdLevel want = SimdLevel::kScalar;
    // The tests are nested because a level counts only when the ones below it are there too: AVX2
    // without SSE4.1 would still be kScalar.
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
    // DetectCpu and not ProcessCpu: the compiler's runtime knows nothing of ZOLV_SIMD, so a capped
    // level would differ from it.
    const CpuFeatures cpu = DetectCpu();
    EXPECT_EQ(cpu.level, want) << "got " << SimdLevelName(cpu.level);
    EXPECT_EQ(cpu.vendor == CpuVendor::kIntel, __builtin_cpu_is("intel") != 0);
    EXPECT_EQ(cpu.vendor == CpuVendor::kAmd, __builtin_cpu_is("amd") != 0);
}
#endif

TEST(DetectCpuTest, BrandIsPrintableAndUnpadded) {
    // What this processor gives (a virtual machine may give any name, and its system may show
    // another), decoded as the table above says.
    const std::string brand = DetectCpu().brand;
    for (const char c : brand) {
        // Where char is signed, a byte of 0x80 or more is negative and fails the first half; where
        // it is unsigned, it fails the second.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << brand;
    }
    // front and back are undefined on an empty string, and a processor without the brand leaves
    // gives an empty name.
    if (!brand.empty()) {
        EXPECT_NE(brand.front(), ' ') << brand;
        EXPECT_NE(brand.back(), ' ') << brand;
    }
}

TEST(SimdLevelTest, NamesParseBackAndNothingElseDoes) {
    for (int i = 0; i < kSimdLevelCount; ++i) {
        const auto level = static_cast<SimdLevel>(i);
        EXPECT_EQ(ParseSimdLevel(SimdLevelName(level)), level);
    }
    // Near misses: wrong case, a shortened name, a trailing space, a number. The match has to be
    // exact.
    for (const char* bad : {"", "AVX2", "avx", "sse2", "avx512 ", "neon", "4"}) {
        EXPECT_EQ(ParseSimdLevel(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(SimdLevelTest, CapLowersButNeverRaises) {
    CpuFeatures cpu;
    cpu.level = SimdLevel::kAvx2;
    EXPECT_EQ(CapLevel(cpu, SimdLevel::kSse).level, SimdLevel::kSse);
    // A cap above the processor changes nothing: kAvx2 capped at kAvx512 stays kAvx2.
    EXPECT_EQ(CapLevel(cpu, SimdLevel::kAvx512).level, SimdLevel::kAvx2);
    EXPECT_EQ(CapLevel(cpu, SimdLevel::kScalar).level, SimdLevel::kScalar);
}

TEST(SimdLevelTest, ProcessCpuIsTheDetectedOneCappedByTheOverride) {
    // ctest runs this program with ZOLV_SIMD set to each level too.
    const SimdLevel detected = DetectCpu().level;
    const char* wanted = std::getenv("ZOLV_SIMD");
    // A value that does not parse counts as no cap, just like an unset variable.
    const std::optional<SimdLevel> cap = wanted != nullptr ? ParseSimdLevel(wanted) : std::nullopt;
    const SimdLevel want = cap && *cap < detected ? *cap : detected;
    EXPECT_EQ(ProcessCpu().level, want) << "ZOLV_SIMD=" << (wanted ? wanted : "(unset)");
    // The forced level is the capped one, not the one asked for: avx512 asked for on a kAvx2
    // processor gives kAvx2. It has a value whenever the variable parses, even if the cap lowers
    // nothing.
    EXPECT_EQ(ForcedSimdLevel(), cap ? std::optional<SimdLevel>(want) : std::nullopt);
}

// ---- the dispatch ----

// Every processor above, with each level's forms made to win: the timed choice takes the
// winner's form where the processor runs it, else the plain form (all forms then tie), and
// never times a form the processor cannot run. The forms are not run: these processors are
// pretend ones.
class DispatchTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DispatchTest, TimesAndTakesOnlyFormsTheProcessorRuns) {
    const CpuFeatures cpu = DecodeCpuid(Words(GetParam()));
    // Each level wins once on each processor. With Haswell and kAvx512 as the winner, no form
    // above kAvx2 may be asked for, and the plain form is the expected choice.
    for (int w = 0; w < kSimdLevelCount; ++w) {
        const auto winner = static_cast<SimdLevel>(w);
        SCOPED_TRACE(testing::Message() << "winner " << SimdLevelName(winner));
        CWinnerTimer colourTimer(winner, false);
        const KernelChoice<ColourKernels> colour =
            ChooseColourKernels(cpu, std::nullopt, colourTimer);
        EXPECT_EQ(colour.way, ChoiceWay::kTimed);
        // WidestAsked tells the widest level the timer was given. This catches a form that was
        // timed and then not chosen, which the levels below would not show.
        EXPECT_LE(colourTimer.WidestAsked(), cpu.level);
        for (int i = 0; i < kColourKernelCount; ++i) {
            const auto kernel = static_cast<ColourKernel>(i);
            const SimdLevel want = WinnerOrPlain(ColourKernelsWrittenFor(winner), winner, kernel,
                                                 cpu, &SameColourKernel);
            EXPECT_EQ(colour.levels[i], want) << ColourKernelName(kernel);
            EXPECT_TRUE(SameColourKernel(colour.kernels, ColourKernelsWrittenFor(want), kernel))
                << ColourKernelName(kernel);
            // An empty table stands for no form at all. Without this, two empty slots would count
            // as the same and pass the check above.
            EXPECT_FALSE(SameColourKernel(colour.kernels, ColourKernels{}, kernel))
                << ColourKernelName(kernel);
        }
        // A timer of its own, so that its widest level tells of the display kernels alone.
        CWinnerTimer stretchTimer(winner, false);
        const KernelChoice<StretchKernels> stretch =
            ChooseStretchKernels(cpu, std::nullopt, stretchTimer);
        EXPECT_LE(stretchTimer.WidestAsked(), cpu.level);
        for (int i = 0; i < kStretchKernelCount; ++i) {
            const auto kernel = static_cast<StretchKernel>(i);
            const SimdLevel want = WinnerOrPlain(StretchKernelsWrittenFor(winner), winner, kernel,
                                                 cpu, &SameStretchKernel);
            EXPECT_EQ(stretch.levels[i], want) << StretchKernelName(kernel);
            EXPECT_TRUE(SameStretchKernel(stretch.kernels, StretchKernelsWrittenFor(want), kernel))
                << StretchKernelName(kernel);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Processors, DispatchTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             return info.param.name;
                         });

TEST(DispatchTest, AForcedLevelTakesItsFormsUntimedAndNeverAboveTheProcessor) {
    CpuFeatures cpu;
    cpu.level = SimdLevel::kAvx2;
    for (const SimdLevel forced :
         {SimdLevel::kScalar, SimdLevel::kSse, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
        // The forced level is cut to the processor's: kAvx512 on this kAvx2 processor is expected
        // to give the kAvx2 forms.
        const SimdLevel want = std::min(forced, cpu.level);
        // One timer can serve both choices, since neither may use it: Runs has to be 0 after both.
        CWinnerTimer timer(SimdLevel::kScalar, false);
        const KernelChoice<ColourKernels> colour = ChooseColourKernels(cpu, forced, timer);
        const KernelChoice<StretchKernels> stretch = ChooseStretchKernels(cpu, forced, timer);
        EXPECT_EQ(timer.Runs(), 0);
        EXPECT_EQ(colour.way, ChoiceWay::kForced);
        EXPECT_EQ(stretch.way, ChoiceWay::kForced);
        const ColourKernels path = ColourKernelsOn(want);
        for (int i = 0; i < kColourKernelCount; ++i) {
            const auto kernel = static_cast<ColourKernel>(i);
            EXPECT_TRUE(SameColourKernel(colour.kernels, path, kernel))
                << SimdLevelName(forced) << " " << ColourKernelName(kernel);
            // May be lower than want, as a kernel without a form of its own at that level takes a
            // narrower one. The next check holds the reported level to the form really taken.
            EXPECT_LE(colour.levels[i], want);
            EXPECT_TRUE(SameColourKernel(path, ColourKernelsWrittenFor(colour.levels[i]), kernel));
        }
        const StretchKernels stretchPath = StretchKernelsOn(want);
        for (int i = 0; i < kStretchKernelCount; ++i) {
            const auto kernel = static_cast<StretchKernel>(i);
            EXPECT_TRUE(SameStretchKernel(stretch.kernels, stretchPath, kernel))
                << SimdLevelName(forced) << " " << StretchKernelName(kernel);
            EXPECT_LE(stretch.levels[i], want);
        }
    }
}

TEST(DispatchTest, WithoutMemoryForTheFramesTheWidestFormsAreTakenUntimed) {
    const CpuFeatures& cpu = ProcessCpu();
    CWinnerTimer timer(SimdLevel::kScalar, true);
    // On only around the two choices. Nothing in between can leave the test early, so the switch
    // is off again before the checks and the tests that follow.
    SetZeroAllocFailure(true);
    const KernelChoice<ColourKernels> colour = ChooseColourKernels(cpu, std::nullopt, timer);
    const KernelChoice<StretchKernels> stretch = ChooseStretchKernels(cpu, std::nullopt, timer);
    SetZeroAllocFailure(false);
    EXPECT_EQ(timer.Runs(), 0);
    EXPECT_EQ(colour.way, ChoiceWay::kWidest);
    EXPECT_EQ(stretch.way, ChoiceWay::kWidest);
    // With nothing timed, the choice has to equal the full path for the processor's level.
    // ProcessCpu is capped by ZOLV_SIMD, so the widest forms are the widest allowed ones.
    const ColourKernels widest = ColourKernelsOn(cpu.level);
    for (int i = 0; i < kColourKernelCount; ++i) {
        EXPECT_TRUE(SameColourKernel(colour.kernels, widest, static_cast<ColourKernel>(i)));
    }
    const StretchKernels widestStretch = StretchKernelsOn(cpu.level);
    for (int i = 0; i < kStretchKernelCount; ++i) {
        EXPECT_TRUE(
            SameStretchKernel(stretch.kernels, widestStretch, static_cast<StretchKernel>(i)));
    }
}

TEST(DispatchTest, OnePathTakesItsOwnFormsAndTheNearestNarrowerOnesForTheRest) {
    for (int l = 0; l < kSimdLevelCount; ++l) {
        const auto level = static_cast<SimdLevel>(l);
        const ColourKernels colour = ColourKernelsOn(level);
        for (int i = 0; i < kColourKernelCount; ++i) {
            const auto kernel = static_cast<ColourKernel>(i);
            // Finds the expected source by stepping down while the level's own table has no form
            // for this kernel. If level 3 has none and level 2 has one, from stops at 2. It never
            // goes below 0, so the lowest table is the last resort.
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
        // Only checks that the three display kernels are set at each level, so that none is ever
        // called through a null pointer.
        EXPECT_NE(stretch.reverse, nullptr);
        EXPECT_NE(stretch.reversePairs, nullptr);
        EXPECT_NE(stretch.mapped, nullptr);
    }
}

TEST(DispatchTest, TheActiveKernelsAreTimedHereOrForcedByTheOverride) {
    // ctest runs this program with ZOLV_SIMD set to each level too.
    const KernelChoice<ColourKernels>& colour = ActiveColourChoice();
    const KernelChoice<StretchKernels>& stretch = ActiveStretchChoice();
    const std::optional<SimdLevel> forced = ForcedSimdLevel();
    // kWidest is not accepted here: a normal run has to have either timed the forms or followed
    // the override.
    const ChoiceWay way = forced ? ChoiceWay::kForced : ChoiceWay::kTimed;
    EXPECT_EQ(colour.way, way);
    EXPECT_EQ(stretch.way, way);
    for (int i = 0; i < kColourKernelCount; ++i) {
        const auto kernel = static_cast<ColourKernel>(i);
        EXPECT_TRUE(ProcessCpu().Runs(colour.levels[i])) << ColourKernelName(kernel);
        // The kernels in use and the reported levels are read through separate functions; this
        // ties them together, so that what is reported is what runs.
        EXPECT_TRUE(SameColourKernel(ActiveColourKernels(),
                                     ColourKernelsWrittenFor(colour.levels[i]), kernel))
            << ColourKernelName(kernel);
        // Under the override the kernels also have to be exactly that level's path, not merely
        // forms the processor can run.
        if (forced) {
            EXPECT_TRUE(SameColourKernel(ActiveColourKernels(), ColourKernelsOn(*forced), kernel))
                << ColourKernelName(kernel);
        }
    }
    for (int i = 0; i < kStretchKernelCount; ++i) {
        const auto kernel = static_cast<StretchKernel>(i);
        EXPECT_TRUE(ProcessCpu().Runs(stretch.levels[i])) << StretchKernelName(kernel);
        EXPECT_TRUE(SameStretchKernel(ActiveStretchKernels(),
                                      StretchKernelsWrittenFor(stretch.levels[i]), kernel))
            << StretchKernelName(kernel);
        if (forced) {
            EXPECT_TRUE(
                SameStretchKernel(ActiveStretchKernels(), StretchKernelsOn(*forced), kernel))
                << StretchKernelName(kernel);
        }
    }
    // A forced choice times nothing, so the run count says something only without the override.
    // Comparing the two truth values checks both directions: runs on a vector processor, none on a
    // scalar one.
    if (!forced) {
        // Something was timed: this processor has a vector form of some kernel (or none at all).
        EXPECT_EQ(colour.runs > 0, ProcessCpu().level > SimdLevel::kScalar);
    }
}

}  // namespace
