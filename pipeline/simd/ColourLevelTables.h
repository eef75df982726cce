// The colour kernels of each level, defined in Colour_<level>.cpp; only the dispatch reads
// them. The vector files exist on x86 builds only.
#pragma once

#include "pipeline/simd/ColourKernels.h"

extern const ColourKernels g_colourScalar;
extern const ColourKernels g_colourSse;
extern const ColourKernels g_colourAvx2;
extern const ColourKernels g_colourAvx512;
