// Float and wide-integer to int conversions that can never be undefined: the camera library's
// floats may be NaN, infinite or huge, and coordinates derived from them may exceed int.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

// Truncates toward zero; NaN gives 0, values beyond int give INT_MIN / INT_MAX.
inline int SaturateToInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483648.0) {
        return INT_MAX;
    }
    if (v <= -2147483649.0) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

inline int SaturateToInt(float v) {
    return SaturateToInt(static_cast<double>(v));
}

inline int ClampToInt(int64_t v) {
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}
