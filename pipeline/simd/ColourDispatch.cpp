/*
 * Connects the colour kernels to the shared dispatch templates, which pick a form of each kernel
 * by timing or by a forced level. Entries and kFamily tell those templates how to reach a kernel's
 * table entry and which table belongs to a level; CColourTrial supplies the calls to be timed.
 * ActiveColourChoice keeps the result for the whole process, and ActiveColourKernels hands out its
 * table.
 */
#include "pipeline/simd/ColourDispatch.h"

#include "pipeline/simd/ColourLevelTables.h"
#include "pipeline/simd/ColourTrial.h"

namespace {

// Calls visit(to's entry, from's entry) for kernel.
struct Entries {
    // The entries differ in function pointer type, so visit must be callable with each type. A new
    // kernel needs a case here and in ColourKernelName, and a higher kColourKernelCount; without
    // its case here, visit would not be called and the entry would be passed over silently.
    template <typename Fn>
    static void Visit(ColourKernels& to, const ColourKernels& from, ColourKernel kernel, Fn visit) {
        switch (kernel) {
            case ColourKernel::kDepthRow:
                return visit(to.depthRow, from.depthRow);
            case ColourKernel::kDepthPairRows:
                return visit(to.depthPairRows, from.depthPairRows);
            case ColourKernel::kDepthBlockRow:
                return visit(to.depthBlockRow, from.depthBlockRow);
            case ColourKernel::kWordsClamped:
                return visit(to.wordsClamped, from.wordsClamped);
            case ColourKernel::kWordsShifted:
                return visit(to.wordsShifted, from.wordsShifted);
            case ColourKernel::kBytes:
                return visit(to.bytes, from.bytes);
            case ColourKernel::kBytesKeeping:
                return visit(to.bytesKeeping, from.bytesKeeping);
        }
    }
};

// The family's kernel count must stay within the shared dispatch code's limit; going past it stops
// the build.
static_assert(kColourKernelCount <= kMaxFamilyKernels);
constexpr KernelFamily<ColourKernels, ColourKernel> kFamily{
    &ColourKernelsWrittenFor, &HasKernel<Entries>, &CopyKernel<Entries>, kColourKernelCount};

// Six kernels have more than one form on a processor with AVX-512, eighteen forms in all, each
// a frame's calls of 20 to 150 us on the machines measured: the two turns every form takes are
// about 2.5 ms, and more turns for the forms still close are bounded by 0.4 ms a kernel.
constexpr FormTrialRules kTrialRules{2, 6, 400'000, 3, 25};

}  // namespace

const char* ColourKernelName(ColourKernel kernel) {
    switch (kernel) {
        case ColourKernel::kDepthRow:
            return "depthRow";
        case ColourKernel::kDepthPairRows:
            return "depthPairRows";
        case ColourKernel::kDepthBlockRow:
            return "depthBlockRow";
        case ColourKernel::kWordsClamped:
            return "wordsClamped";
        case ColourKernel::kWordsShifted:
            return "wordsShifted";
        case ColourKernel::kBytes:
            return "bytes";
        case ColourKernel::kBytesKeeping:
            return "bytesKeeping";
    }
    // Reached only for a value that is none of the enumerators.
    return "?";
}

const ColourKernels& ColourKernelsWrittenFor(SimdLevel level) {
    // Static because it is returned by reference; the empty braces make all its pointers null.
    static constexpr ColourKernels kNone{};
    switch (level) {
        case SimdLevel::kScalar:
            return g_colourScalar;
#if defined(ZOLV_SIMD_X86)
        case SimdLevel::kSse:
            return g_colourSse;
        case SimdLevel::kAvx2:
            return g_colourAvx2;
        case SimdLevel::kAvx512:
            return g_colourAvx512;
#endif
        // On builds without ZOLV_SIMD_X86 the vector levels end here too, so their tables, which
        // exist on x86 only, are never referenced.
        default:
            return kNone;
    }
}

KernelChoice<ColourKernels> ChooseColourKernels(const CpuFeatures& cpu,
                                                std::optional<SimdLevel> forced,
                                                CFormTimer& timer) {
    return ChooseKernels<CColourTrial>(kFamily, cpu, forced, timer, kTrialRules);
}

ColourKernels ColourKernelsOn(SimdLevel level) {
    return KernelsOnLevel(kFamily, level);
}

const KernelChoice<ColourKernels>& ActiveColourChoice() {
    // Initialised once, even when several threads make the first call together: the others wait
    // until the choice is made. The processor's features and the forced level are read at that
    // moment, so a later change to either has no effect.
    static const KernelChoice<ColourKernels> choice =
        ChooseOnSteadyClock<ColourKernels>([](CFormTimer& timer) {
            return ChooseColourKernels(ProcessCpu(), ForcedSimdLevel(), timer);
        });
    return choice;
}

// Refers into the static choice, so it stays valid between frames. If this is the first use, the
// call also carries the cost of making the choice.
const ColourKernels& ActiveColourKernels() {
    return ActiveColourChoice().kernels;
}
