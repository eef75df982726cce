// What the sensor makes of the noise-free depth: noise that grows with the square of the
// depth, no return beside a depth step or at random, nothing outside its range. Pixel p of a
// frame takes numbers 2p + 1 and 2p + 2 of the frame's generator, so every pixel's noise is
// fixed by the seed and the frame alone.
#pragma once

#include <cstdint>

namespace simcam {

// Ways of making a row; all give the same bytes.
enum class ESensorKernel {
    kPlain,   // pixel by pixel
    kAvx2,    // eight pixels at a time, where the processor has AVX2
    kAvx512,  // sixteen at a time, where it has AVX-512 (F, DQ, BW, VL)
};

// Whether this build and this processor run kernel k.
bool SensorKernelRuns(ESensorKernel k);
// The fastest kernel that runs here.
ESensorKernel FastestSensorKernel();

// Writes row v of the measured image (kSmallWidth samples, 0 = no measurement) into out, from
// clean (kSmallPixels noise-free depths in mm, rows of kSmallWidth) with the frame's generator
// seed. nearLimit: the nearest depth the sensor measures.
void MeasureRow(ESensorKernel k, const float* clean, int v, uint64_t frameSeed, float nearLimit,
                uint16_t* out);

}  // namespace simcam
