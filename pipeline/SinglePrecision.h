// Float results rounded to single precision on every target. Where the compiler carries float
// arithmetic out wider (32-bit x86 without SSE, on the x87 unit), a result left in a register
// compares and converts as a wider number would, so the same frame could show another label or
// colour there; a store through a volatile float rounds it.
#pragma once

#include <cfloat>

inline float Single(float v) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    return v;
#else
    volatile float rounded = v;
    return rounded;
#endif
}
