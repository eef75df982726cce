// Which form of each colour kernel this processor runs.
#pragma once

#include "pipeline/simd/ColourKernels.h"
#include "platform/simd/CpuFeatures.h"

enum class ColourKernel : uint8_t {
    kDepthRow,
    kDepthPairRows,
    kDepthBlockRow,
    kWordsClamped,
    kWordsShifted,
    kBytes,
    kBytesKeeping,
};
inline constexpr int kColourKernelCount = 7;
const char* ColourKernelName(ColourKernel kernel);

// The forms written for one level; null where that level has none of its own, and all null
// for a level this build has no file for.
const ColourKernels& ColourKernelsWrittenFor(SimdLevel level);

// Which level's form of kernel the dispatch takes on cpu: the fastest measured one that cpu
// runs (the rule and its measurements are in docs/performance.md).
SimdLevel ChosenColourLevel(ColourKernel kernel, const CpuFeatures& cpu);

// Every kernel as the dispatch takes it on cpu.
ColourKernels ChooseColourKernels(const CpuFeatures& cpu);

// Every kernel in the form written for level, or where there is none, in the form of the
// nearest narrower level that has one: one path, for tests and benchmarks.
ColourKernels ColourKernelsOn(SimdLevel level);

// ChooseColourKernels(ProcessCpu()), made once.
const ColourKernels& ActiveColourKernels();
