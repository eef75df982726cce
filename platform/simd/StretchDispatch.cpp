#include "platform/simd/StretchDispatch.h"

#include "platform/simd/SimdDispatch.h"
#include "platform/simd/StretchLevelTables.h"

namespace {

// Calls visit(to's entry, from's entry) for kernel.
struct Entries {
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

constexpr KernelFamily<StretchKernels, StretchKernel> kFamily{
    &StretchKernelsWrittenFor, &HasKernel<Entries>, &CopyKernel<Entries>, kStretchKernelCount};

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
        default:
            return kNone;
    }
}

// The widest form the processor runs, which is the fastest: a level has a form of its own only
// where that measured faster than the narrower ones (docs/performance.md).
SimdLevel ChosenStretchLevel(StretchKernel kernel, const CpuFeatures& cpu) {
    using L = SimdLevel;
    return PickLevel(kFamily, kernel, {L::kAvx512, L::kSse}, cpu);
}

StretchKernels ChooseStretchKernels(const CpuFeatures& cpu) {
    return ComposeKernels(kFamily, [&](StretchKernel k) { return ChosenStretchLevel(k, cpu); });
}

StretchKernels StretchKernelsOn(SimdLevel level) {
    return KernelsOnLevel(kFamily, level);
}

const StretchKernels& ActiveStretchKernels() {
    static const StretchKernels kernels = ChooseStretchKernels(ProcessCpu());
    return kernels;
}
