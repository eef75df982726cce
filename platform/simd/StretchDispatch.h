// Which form of each stretch kernel this processor runs.
#pragma once

#include "platform/simd/CpuFeatures.h"
#include "platform/simd/StretchKernels.h"

enum class StretchKernel : uint8_t { kReverse, kReversePairs, kMapped };
inline constexpr int kStretchKernelCount = 3;
const char* StretchKernelName(StretchKernel kernel);

// The forms written for one level; null where that level has none of its own, and all null
// for a level this build has no file for.
const StretchKernels& StretchKernelsWrittenFor(SimdLevel level);

// Which level's form of kernel the dispatch takes on cpu: the fastest measured one that cpu
// runs (the rule and its measurements are in docs/performance.md).
SimdLevel ChosenStretchLevel(StretchKernel kernel, const CpuFeatures& cpu);

// Every kernel as the dispatch takes it on cpu.
StretchKernels ChooseStretchKernels(const CpuFeatures& cpu);

// Every kernel in the form written for level, or where there is none, in the form of the
// nearest narrower level that has one: one path, for tests and benchmarks.
StretchKernels StretchKernelsOn(SimdLevel level);

// ChooseStretchKernels(ProcessCpu()), made once.
const StretchKernels& ActiveStretchKernels();
