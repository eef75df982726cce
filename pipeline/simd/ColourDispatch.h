// Which form of each colour kernel this processor runs.
#pragma once

#include <optional>

#include "pipeline/simd/ColourKernels.h"
#include "platform/simd/CpuFeatures.h"
#include "platform/simd/SimdDispatch.h"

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

// Every kernel in the fastest of the forms cpu runs, timed by timer on a frame of each view;
// or, when forced names a level, in the form written for it (or the nearest narrower level's),
// never above what cpu runs.
KernelChoice<ColourKernels> ChooseColourKernels(const CpuFeatures& cpu,
                                                std::optional<SimdLevel> forced, CFormTimer& timer);

// Every kernel in the form written for level, or where there is none, in the form of the
// nearest narrower level that has one: one path, for tests and benchmarks.
ColourKernels ColourKernelsOn(SimdLevel level);

// ChooseColourKernels(ProcessCpu(), ForcedSimdLevel(), the steady clock), made once: on the
// first call, which the viewer makes before its window opens.
const KernelChoice<ColourKernels>& ActiveColourChoice();
const ColourKernels& ActiveColourKernels();
