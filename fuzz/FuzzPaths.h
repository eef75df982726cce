// Which kernels a harness runs: two bits of its input pick a path, so one campaign reaches the
// form of every kernel on every level this processor runs, not only the ones the dispatch
// takes. 0 is the widest path (the seeds' zero bits keep meaning what the viewer runs on an
// AVX-512 machine), then AVX2, SSE and plain C++; a level the processor lacks runs the widest
// one it has instead.
#pragma once

#include "pipeline/simd/ColourDispatch.h"
#include "platform/simd/StretchDispatch.h"

inline SimdLevel FuzzLevel(unsigned code) {
    const auto wanted = static_cast<SimdLevel>(kSimdLevelCount - 1 - static_cast<int>(code & 3));
    return ProcessCpu().Runs(wanted) ? wanted : ProcessCpu().level;
}

inline const ColourKernels& FuzzColourKernels(unsigned code) {
    static const ColourKernels kernels[kSimdLevelCount] = {
        ColourKernelsOn(SimdLevel::kScalar), ColourKernelsOn(SimdLevel::kSse),
        ColourKernelsOn(SimdLevel::kAvx2), ColourKernelsOn(SimdLevel::kAvx512)};
    return kernels[static_cast<int>(FuzzLevel(code))];
}

inline const StretchKernels& FuzzStretchKernels(unsigned code) {
    static const StretchKernels kernels[kSimdLevelCount] = {
        StretchKernelsOn(SimdLevel::kScalar), StretchKernelsOn(SimdLevel::kSse),
        StretchKernelsOn(SimdLevel::kAvx2), StretchKernelsOn(SimdLevel::kAvx512)};
    return kernels[static_cast<int>(FuzzLevel(code))];
}
