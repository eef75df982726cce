// The stretch kernels of each level, defined in Stretch_<level>.cpp; only the dispatch reads
// them. The vector files exist on x86 builds only. AVX2 has no stretch form: a 256-bit shuffle
// works within 128-bit halves, so it would do what two SSSE3 shuffles do.
#pragma once

#include "platform/simd/StretchKernels.h"

extern const StretchKernels g_stretchScalar;
extern const StretchKernels g_stretchSse;
extern const StretchKernels g_stretchAvx512;
