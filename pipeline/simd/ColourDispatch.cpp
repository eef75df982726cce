#include "pipeline/simd/ColourDispatch.h"

#include "pipeline/simd/ColourLevelTables.h"
#include "platform/simd/SimdDispatch.h"

namespace {

// Calls visit(to's entry, from's entry) for kernel.
struct Entries {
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

constexpr KernelFamily<ColourKernels, ColourKernel> kFamily{
    &ColourKernelsWrittenFor, &HasKernel<Entries>, &CopyKernel<Entries>, kColourKernelCount};

// Kernels whose AVX-512 form gathers its table entries.
bool Gathers(ColourKernel kernel) {
    return kernel == ColourKernel::kDepthPairRows || kernel == ColourKernel::kWordsClamped ||
           kernel == ColourKernel::kWordsShifted;
}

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
    return "?";
}

const ColourKernels& ColourKernelsWrittenFor(SimdLevel level) {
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
        default:
            return kNone;
    }
}

// The widest form the processor runs. That is the fastest one: a form that measured slower
// than a narrower one on either processor family was taken out of its level's file, and the
// per-path benchmarks show every form that is left against the narrower ones. The exception
// is the gathering forms, taken only where the processor's gathers are fast; elsewhere the
// AVX2 forms' loads one at a time win (docs/performance.md has the measurements and reasons).
SimdLevel ChosenColourLevel(ColourKernel kernel, const CpuFeatures& cpu) {
    using L = SimdLevel;
    if (Gathers(kernel) && !cpu.fastGathers) {
        return PickLevel(kFamily, kernel, {L::kAvx2, L::kSse}, cpu);
    }
#if defined(__i386__)
    // 32-bit code has eight vector registers: the 8-bit view's AVX-512 form spills its table
    // registers and builds its 64-bit masks through memory (8.6x the floor on an Intel Xeon),
    // while the SSE form fits and runs as fast as in 64-bit code.
    if (kernel == ColourKernel::kBytes) {
        return PickLevel(kFamily, kernel, {L::kSse}, cpu);
    }
#endif
    return PickLevel(kFamily, kernel, {L::kAvx512, L::kAvx2, L::kSse}, cpu);
}

ColourKernels ChooseColourKernels(const CpuFeatures& cpu) {
    return ComposeKernels(kFamily, [&](ColourKernel k) { return ChosenColourLevel(k, cpu); });
}

ColourKernels ColourKernelsOn(SimdLevel level) {
    return KernelsOnLevel(kFamily, level);
}

const ColourKernels& ActiveColourKernels() {
    static const ColourKernels kernels = ChooseColourKernels(ProcessCpu());
    return kernels;
}
