// Which form of each stretch kernel this processor runs.
#pragma once

#include <optional>

#include "platform/simd/CpuFeatures.h"
#include "platform/simd/SimdDispatch.h"
#include "platform/simd/StretchKernels.h"

enum class StretchKernel : uint8_t { kReverse, kReversePairs, kMapped };
inline constexpr int kStretchKernelCount = 3;
const char* StretchKernelName(StretchKernel kernel);

// The forms written for one level; null where that level has none of its own, and all null
// for a level this build has no file for.
const StretchKernels& StretchKernelsWrittenFor(SimdLevel level);

// Every kernel in the fastest of the forms cpu runs, timed by timer on a display frame; or,
// when forced names a level, in the form written for it (or the nearest narrower level's),
// never above what cpu runs.
KernelChoice<StretchKernels> ChooseStretchKernels(const CpuFeatures& cpu,
                                                  std::optional<SimdLevel> forced,
                                                  CFormTimer& timer);

// Every kernel in the form written for level, or where there is none, in the form of the
// nearest narrower level that has one: one path, for tests and benchmarks.
StretchKernels StretchKernelsOn(SimdLevel level);

// ChooseStretchKernels(ProcessCpu(), ForcedSimdLevel(), the steady clock), made once: on the
// first call, which the viewer makes before its window opens.
const KernelChoice<StretchKernels>& ActiveStretchChoice();
const StretchKernels& ActiveStretchKernels();
