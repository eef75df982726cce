/*
 * Plugs the stretch kernels into the shared dispatch. kFamily tells the templates where each
 * level's table is and how to test and copy one entry; they return a table that may mix levels.
 * The process-wide choice is made once and then only read.
 */
#include "platform/simd/StretchDispatch.h"

#include "platform/simd/StretchLevelTables.h"
#include "platform/simd/StretchTrial.h"

namespace {

// Calls visit(to's entry, from's entry) for kernel.
struct Entries {
    // Serves both HasKernel and CopyKernel: a kernel without a case here would count as missing on
    // every level and stay null in the chosen table.
    template <typename Fn>
    static void Visit(StretchKernels& to, const StretchKernels& from, StretchKernel kernel,
                      Fn visit) {
        switch (kernel) {
            case StretchKernel::kReverse:
                return visit(to.reverse, from.reverse);
            case StretchKernel::kReversePairs:
                return visit(to.reversePairs, from.reversePairs);
            case StretchKernel::kMapped:
                return visit(to.mapped, from.mapped);
        }
    }
};

static_assert(kStretchKernelCount <= kMaxFamilyKernels);
constexpr KernelFamily<StretchKernels, StretchKernel> kFamily{
    &StretchKernelsWrittenFor, &HasKernel<Entries>, &CopyKernel<Entries>, kStretchKernelCount};

// Two kernels have more than one form, each form a frame's rows of one or two copies of it.
constexpr FormTrialRules kTrialRules{2, 6, 300'000, 3, 25};

}  // namespace

const char* StretchKernelName(StretchKernel kernel) {
    switch (kernel) {
        case StretchKernel::kReverse:
            return "reverse";
        case StretchKernel::kReversePairs:
            return "reversePairs";
        case StretchKernel::kMapped:
            return "mapped";
    }
    return "?";
}

const StretchKernels& StretchKernelsWrittenFor(SimdLevel level) {
    static constexpr StretchKernels kNone{};
    switch (level) {
        case SimdLevel::kScalar:
            return g_stretchScalar;
#if defined(ZOLV_SIMD_X86)
        case SimdLevel::kSse:
            return g_stretchSse;
        case SimdLevel::kAvx512:
            return g_stretchAvx512;
#endif
        // AVX2 lands here, as does every vector level without ZOLV_SIMD_X86. The null entries make
        // ChooseOnLevel step down, from kAvx2 to kSse and then to kScalar.
        default:
            return kNone;
    }
}

KernelChoice<StretchKernels> ChooseStretchKernels(const CpuFeatures& cpu,
                                                  std::optional<SimdLevel> forced,
                                                  CFormTimer& timer) {
    // With kTrialRules, best runs of 1000, 500 and 495 ns after two rounds drop the first (over
    // 25% slower than 495); if the others stay so, the 500 wins as the simpler form within 3%.
    return ChooseKernels<CStretchTrial>(kFamily, cpu, forced, timer, kTrialRules);
}

StretchKernels StretchKernelsOn(SimdLevel level) {
    return KernelsOnLevel(kFamily, level);
}

const KernelChoice<StretchKernels>& ActiveStretchChoice() {
    // Initialised under the language's guard for local statics, so threads racing on the first
    // call share one timing.
    static const KernelChoice<StretchKernels> choice =
        ChooseOnSteadyClock<StretchKernels>([](CFormTimer& timer) {
            return ChooseStretchKernels(ProcessCpu(), ForcedSimdLevel(), timer);
        });
    return choice;
}

const StretchKernels& ActiveStretchKernels() {
    return ActiveStretchChoice().kernels;
}
