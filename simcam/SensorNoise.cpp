#include "simcam/SensorNoise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "simcam/SimRandom.h"
#include "simcam/SimTypes.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SIMCAM_HAVE_AVX2 1
#define SIMCAM_AVX2 __attribute__((target("avx2")))
#define SIMCAM_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl")))
#endif

namespace simcam {

namespace {

constexpr float kNoiseBaseMm = 0.5f;
constexpr float kNoisePerMm2 = 1.2e-6f;
constexpr float kEdgeStepMm = 50.0f;
constexpr float kEdgeDropChance = 0.5f;
constexpr float kRandomDropChance = 0.001f;

// Adding and taking away 2^23 rounds a float below it in magnitude to an integer in the current
// mode, exactly, since every build does float arithmetic in single precision (32-bit x86 builds
// on SSE2).
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in single precision");

// std::nearbyint for the rule's noisy depth, without the library call: mingw-w64's saves and
// restores the floating-point environment around an x87 rounding, which took a third of the
// stand-in's time on Windows. Unlike nearbyint it may give +0 for -0, which the clamp to
// 1 .. 65535 after it makes the same.
float RoundToInteger(float x) {
    if (std::fabs(x) < 8388608.0f) {
        const float big = std::copysign(8388608.0f, x);
        return (x + big) - big;
    }
    return x;
}

// The rule, one pixel at a time; every other kernel gives these bytes.
uint16_t MeasurePixel(const float* clean, int u, int v, uint64_t frameSeed, float nearLimit) {
    const int p = v * kSmallWidth + u;
    const float d = clean[p];
    if (d < nearLimit || d > static_cast<float>(kSensorMaxMm)) {
        return 0;  // needs neither of its numbers
    }
    const uint64_t n = 2 * static_cast<uint64_t>(p);
    const float drop = CSimRandom::Unit(CSimRandom::NumberAt(frameSeed, n + 1));
    if (drop < kRandomDropChance) {
        return 0;
    }
    // Pixels just behind a depth step (the background beside an object's outline) get no
    // clean return.
    const float stepFrom = d - kEdgeStepMm;
    bool bEdge = false;
    if (u > 0) {
        bEdge |= clean[p - 1] < stepFrom;
    }
    if (u + 1 < kSmallWidth) {
        bEdge |= clean[p + 1] < stepFrom;
    }
    if (v > 0) {
        bEdge |= clean[p - kSmallWidth] < stepFrom;
    }
    if (v + 1 < kSmallHeight) {
        bEdge |= clean[p + kSmallWidth] < stepFrom;
    }
    if (bEdge && drop < kEdgeDropChance) {
        return 0;
    }
    const float gauss = CSimRandom::Gaussian(CSimRandom::NumberAt(frameSeed, n + 2));
    const float sigma = kNoiseBaseMm + kNoisePerMm2 * d * d;
    const float noisy = RoundToInteger(d + sigma * gauss);
    return static_cast<uint16_t>(std::clamp(noisy, 1.0f, 65535.0f));
}

void PlainRow(const float* clean, int v, int u0, int u1, uint64_t frameSeed, float nearLimit,
              uint16_t* out) {
    for (int u = u0; u < u1; ++u) {
        out[u] = MeasurePixel(clean, u, v, frameSeed, nearLimit);
    }
}

#if defined(SIMCAM_HAVE_AVX2)

// The low 64 bits of a * b in each lane, from 32 x 32-bit products.
SIMCAM_AVX2 inline __m256i Mul64(__m256i a, __m256i b) {
    const __m256i lo = _mm256_mul_epu32(a, b);
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), b),
                                           _mm256_mul_epu32(a, _mm256_srli_epi64(b, 32)));
    return _mm256_add_epi64(lo, _mm256_slli_epi64(cross, 32));
}

// The generator's mixing of a state into a number (CSimRandom), four at a time.
SIMCAM_AVX2 inline __m256i Mix(__m256i z) {
    const __m256i m1 = _mm256_set1_epi64x(static_cast<long long>(0xBF58476D1CE4E5B9ull));
    const __m256i m2 = _mm256_set1_epi64x(static_cast<long long>(0x94D049BB133111EBull));
    z = Mul64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 30)), m1);
    z = Mul64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 27)), m2);
    return _mm256_xor_si256(z, _mm256_srli_epi64(z, 31));
}

// Eight 64-bit lanes (a: pixels 0-3, b: 4-7), each below 2^31, as eight 32-bit ones in order.
SIMCAM_AVX2 inline __m256i Narrow(__m256i a, __m256i b) {
    const __m256i mixed = _mm256_blend_epi32(a, _mm256_slli_epi64(b, 32), 0xAA);
    return _mm256_permutevar8x32_epi32(mixed, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}

// The sum of a number's four 16-bit parts, the integer behind CSimRandom::Gaussian.
SIMCAM_AVX2 inline __m256i PartSum(__m256i z) {
    const __m256i low16 = _mm256_set1_epi64x(0xFFFF);
    const __m256i a = _mm256_and_si256(z, low16);
    const __m256i b = _mm256_and_si256(_mm256_srli_epi64(z, 16), low16);
    const __m256i c = _mm256_and_si256(_mm256_srli_epi64(z, 32), low16);
    const __m256i d = _mm256_srli_epi64(z, 48);
    return _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(c, d));
}

// Pixels u0 .. u0 + 7 of an inner row v (0 < v < kSmallHeight - 1, 0 < u0, u0 + 8 <
// kSmallWidth): every neighbour exists. The arithmetic is the rule's, operation for operation:
// the sums of the 16-bit parts and the drop numbers are exact in single precision, the noise is
// multiplied and added in the same order, and rounding to the nearest integer in the current
// mode is what nearbyint does.
SIMCAM_AVX2 void Avx2Group(const float* clean, int v, int u0, uint64_t frameSeed, float nearLimit,
                           uint16_t* out) {
    const int p = v * kSmallWidth + u0;
    constexpr uint64_t kStep = CSimRandom::kStep;
    // Pixel p + i takes numbers 2(p + i) + 1 and 2(p + i) + 2.
    const uint64_t first = frameSeed + (2 * static_cast<uint64_t>(p) + 1) * kStep;
    const __m256i lanes =
        _mm256_setr_epi64x(0, static_cast<long long>(2 * kStep), static_cast<long long>(4 * kStep),
                           static_cast<long long>(6 * kStep));
    const __m256i dropA =
        _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(first)), lanes);
    const __m256i dropB =
        _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(first + 8 * kStep)), lanes);
    const __m256i one = _mm256_set1_epi64x(static_cast<long long>(kStep));
    const __m256i dropBits =
        Narrow(_mm256_srli_epi64(Mix(dropA), 40), _mm256_srli_epi64(Mix(dropB), 40));
    const __m256i gaussBits = Narrow(PartSum(Mix(_mm256_add_epi64(dropA, one))),
                                     PartSum(Mix(_mm256_add_epi64(dropB, one))));
    const __m256 drop =
        _mm256_mul_ps(_mm256_cvtepi32_ps(dropBits), _mm256_set1_ps(1.0f / 16777216.0f));
    const __m256 gauss =
        _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(gaussBits), _mm256_set1_ps(131070.0f)),
                      _mm256_set1_ps(1.0f / 37837.2f));

    const float* c = clean + p;
    const __m256 d = _mm256_loadu_ps(c);
    const __m256 stepFrom = _mm256_sub_ps(d, _mm256_set1_ps(kEdgeStepMm));
    const __m256 edge = _mm256_or_ps(
        _mm256_or_ps(_mm256_cmp_ps(_mm256_loadu_ps(c - 1), stepFrom, _CMP_LT_OQ),
                     _mm256_cmp_ps(_mm256_loadu_ps(c + 1), stepFrom, _CMP_LT_OQ)),
        _mm256_or_ps(_mm256_cmp_ps(_mm256_loadu_ps(c - kSmallWidth), stepFrom, _CMP_LT_OQ),
                     _mm256_cmp_ps(_mm256_loadu_ps(c + kSmallWidth), stepFrom, _CMP_LT_OQ)));
    const __m256 unmeasured = _mm256_or_ps(
        _mm256_or_ps(
            _mm256_cmp_ps(d, _mm256_set1_ps(nearLimit), _CMP_LT_OQ),
            _mm256_cmp_ps(d, _mm256_set1_ps(static_cast<float>(kSensorMaxMm)), _CMP_GT_OQ)),
        _mm256_or_ps(
            _mm256_cmp_ps(drop, _mm256_set1_ps(kRandomDropChance), _CMP_LT_OQ),
            _mm256_and_ps(edge, _mm256_cmp_ps(drop, _mm256_set1_ps(kEdgeDropChance), _CMP_LT_OQ))));

    const __m256 sigma =
        _mm256_add_ps(_mm256_set1_ps(kNoiseBaseMm),
                      _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(kNoisePerMm2), d), d));
    const __m256 noisy = _mm256_round_ps(_mm256_add_ps(d, _mm256_mul_ps(sigma, gauss)),
                                         _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
    const __m256 clamped =
        _mm256_max_ps(_mm256_set1_ps(1.0f), _mm256_min_ps(_mm256_set1_ps(65535.0f), noisy));
    const __m256i whole = _mm256_cvttps_epi32(clamped);
    const __m128i samples =
        _mm_packus_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
    const __m256i zero = _mm256_castps_si256(unmeasured);
    const __m128i zeroMask =
        _mm_packs_epi32(_mm256_castsi256_si128(zero), _mm256_extracti128_si256(zero, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + u0), _mm_andnot_si128(zeroMask, samples));
}

constexpr int kGroup = 8;
// Inner pixels of a row the vector groups cover: u = kGroup .. kSmallWidth - kGroup - 1.
static_assert(kSmallWidth % kGroup == 0 && kSmallWidth >= 3 * kGroup);

void Avx2Row(const float* clean, int v, uint64_t frameSeed, float nearLimit, uint16_t* out) {
    if (v == 0 || v == kSmallHeight - 1) {
        PlainRow(clean, v, 0, kSmallWidth, frameSeed, nearLimit, out);  // a neighbour missing
        return;
    }
    PlainRow(clean, v, 0, kGroup, frameSeed, nearLimit, out);
    for (int u = kGroup; u < kSmallWidth - kGroup; u += kGroup) {
        Avx2Group(clean, v, u, frameSeed, nearLimit, out);
    }
    PlainRow(clean, v, kSmallWidth - kGroup, kSmallWidth, frameSeed, nearLimit, out);
}

// The zero-masking forms of the 512-bit instructions below: the plain forms start from an
// undefined register, which some compilers warn about when inlined.
constexpr __mmask8 kAll8 = 0xFF;
constexpr __mmask16 kAll16 = 0xFFFF;

// The generator's mixing, eight numbers at a time with 64-bit products.
SIMCAM_AVX512 inline __m512i Mix512(__m512i z) {
    const __m512i m1 = _mm512_set1_epi64(static_cast<long long>(0xBF58476D1CE4E5B9ull));
    const __m512i m2 = _mm512_set1_epi64(static_cast<long long>(0x94D049BB133111EBull));
    z = _mm512_mullo_epi64(_mm512_xor_si512(z, _mm512_maskz_srli_epi64(kAll8, z, 30)), m1);
    z = _mm512_mullo_epi64(_mm512_xor_si512(z, _mm512_maskz_srli_epi64(kAll8, z, 27)), m2);
    return _mm512_xor_si512(z, _mm512_maskz_srli_epi64(kAll8, z, 31));
}

SIMCAM_AVX512 inline __m512i PartSum512(__m512i z) {
    const __m512i low16 = _mm512_set1_epi64(0xFFFF);
    const __m512i a = _mm512_and_si512(z, low16);
    const __m512i b = _mm512_and_si512(_mm512_maskz_srli_epi64(kAll8, z, 16), low16);
    const __m512i c = _mm512_and_si512(_mm512_maskz_srli_epi64(kAll8, z, 32), low16);
    const __m512i d = _mm512_maskz_srli_epi64(kAll8, z, 48);
    return _mm512_add_epi64(_mm512_add_epi64(a, b), _mm512_add_epi64(c, d));
}

// Sixteen 64-bit lanes (a: pixels 0-7, b: 8-15), each below 2^31, as sixteen 32-bit ones.
SIMCAM_AVX512 inline __m512i Narrow512(__m512i a, __m512i b) {
    return _mm512_maskz_inserti64x4(kAll8,
                                    _mm512_castsi256_si512(_mm512_maskz_cvtepi64_epi32(kAll8, a)),
                                    _mm512_maskz_cvtepi64_epi32(kAll8, b), 1);
}

// Pixels u0 .. u0 + 15 of an inner row, as Avx2Group does eight.
SIMCAM_AVX512 void Avx512Group(const float* clean, int v, int u0, uint64_t frameSeed,
                               float nearLimit, uint16_t* out) {
    const int p = v * kSmallWidth + u0;
    constexpr uint64_t kStep = CSimRandom::kStep;
    const uint64_t first = frameSeed + (2 * static_cast<uint64_t>(p) + 1) * kStep;
    const __m512i lanes = _mm512_mullo_epi64(_mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14),
                                             _mm512_set1_epi64(static_cast<long long>(kStep)));
    const __m512i dropA = _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(first)), lanes);
    const __m512i dropB =
        _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(first + 16 * kStep)), lanes);
    const __m512i one = _mm512_set1_epi64(static_cast<long long>(kStep));
    const __m512i dropBits = Narrow512(_mm512_maskz_srli_epi64(kAll8, Mix512(dropA), 40),
                                       _mm512_maskz_srli_epi64(kAll8, Mix512(dropB), 40));
    const __m512i gaussBits = Narrow512(PartSum512(Mix512(_mm512_add_epi64(dropA, one))),
                                        PartSum512(Mix512(_mm512_add_epi64(dropB, one))));
    const __m512 drop = _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(kAll16, dropBits),
                                      _mm512_set1_ps(1.0f / 16777216.0f));
    const __m512 gauss = _mm512_mul_ps(
        _mm512_sub_ps(_mm512_maskz_cvtepi32_ps(kAll16, gaussBits), _mm512_set1_ps(131070.0f)),
        _mm512_set1_ps(1.0f / 37837.2f));

    const float* c = clean + p;
    const __m512 d = _mm512_loadu_ps(c);
    const __m512 stepFrom = _mm512_sub_ps(d, _mm512_set1_ps(kEdgeStepMm));
    const __mmask16 edge =
        _mm512_cmp_ps_mask(_mm512_loadu_ps(c - 1), stepFrom, _CMP_LT_OQ) |
        _mm512_cmp_ps_mask(_mm512_loadu_ps(c + 1), stepFrom, _CMP_LT_OQ) |
        _mm512_cmp_ps_mask(_mm512_loadu_ps(c - kSmallWidth), stepFrom, _CMP_LT_OQ) |
        _mm512_cmp_ps_mask(_mm512_loadu_ps(c + kSmallWidth), stepFrom, _CMP_LT_OQ);
    const __mmask16 unmeasured =
        _mm512_cmp_ps_mask(d, _mm512_set1_ps(nearLimit), _CMP_LT_OQ) |
        _mm512_cmp_ps_mask(d, _mm512_set1_ps(static_cast<float>(kSensorMaxMm)), _CMP_GT_OQ) |
        _mm512_cmp_ps_mask(drop, _mm512_set1_ps(kRandomDropChance), _CMP_LT_OQ) |
        (edge & _mm512_cmp_ps_mask(drop, _mm512_set1_ps(kEdgeDropChance), _CMP_LT_OQ));

    const __m512 sigma =
        _mm512_add_ps(_mm512_set1_ps(kNoiseBaseMm),
                      _mm512_mul_ps(_mm512_mul_ps(_mm512_set1_ps(kNoisePerMm2), d), d));
    const __m512 noisy =
        _mm512_maskz_roundscale_ps(kAll16, _mm512_add_ps(d, _mm512_mul_ps(sigma, gauss)),
                                   _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
    const __m512 clamped = _mm512_maskz_max_ps(
        kAll16, _mm512_set1_ps(1.0f), _mm512_maskz_min_ps(kAll16, _mm512_set1_ps(65535.0f), noisy));
    const __m256i samples =
        _mm512_maskz_cvtepi32_epi16(kAll16, _mm512_maskz_cvttps_epi32(kAll16, clamped));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + u0),
                        _mm256_maskz_mov_epi16(static_cast<__mmask16>(~unmeasured), samples));
}

constexpr int kWideGroup = 16;
static_assert((kSmallWidth - 2 * kGroup) % kWideGroup == 0);

void Avx512Row(const float* clean, int v, uint64_t frameSeed, float nearLimit, uint16_t* out) {
    if (v == 0 || v == kSmallHeight - 1) {
        PlainRow(clean, v, 0, kSmallWidth, frameSeed, nearLimit, out);
        return;
    }
    PlainRow(clean, v, 0, kGroup, frameSeed, nearLimit, out);
    for (int u = kGroup; u < kSmallWidth - kGroup; u += kWideGroup) {
        Avx512Group(clean, v, u, frameSeed, nearLimit, out);
    }
    PlainRow(clean, v, kSmallWidth - kGroup, kSmallWidth, frameSeed, nearLimit, out);
}

#endif  // SIMCAM_HAVE_AVX2

}  // namespace

bool SensorKernelRuns(ESensorKernel k) {
    switch (k) {
        case ESensorKernel::kPlain:
            return true;
        case ESensorKernel::kAvx2:
#if defined(SIMCAM_HAVE_AVX2)
            return __builtin_cpu_supports("avx2") != 0;
#else
            return false;
#endif
        case ESensorKernel::kAvx512:
#if defined(SIMCAM_HAVE_AVX2)
            return __builtin_cpu_supports("avx512f") != 0 &&
                   __builtin_cpu_supports("avx512dq") != 0 &&
                   __builtin_cpu_supports("avx512bw") != 0 &&
                   __builtin_cpu_supports("avx512vl") != 0;
#else
            return false;
#endif
    }
    return false;
}

ESensorKernel FastestSensorKernel() {
    static const ESensorKernel s_kernel = [] {
        for (const ESensorKernel k : {ESensorKernel::kAvx512, ESensorKernel::kAvx2}) {
            if (SensorKernelRuns(k)) {
                return k;
            }
        }
        return ESensorKernel::kPlain;
    }();
    return s_kernel;
}

void MeasureRow(ESensorKernel k, const float* clean, int v, uint64_t frameSeed, float nearLimit,
                uint16_t* out) {
#if defined(SIMCAM_HAVE_AVX2)
    if (k == ESensorKernel::kAvx512 && SensorKernelRuns(k)) {
        Avx512Row(clean, v, frameSeed, nearLimit, out);
        return;
    }
    if (k == ESensorKernel::kAvx2 && SensorKernelRuns(k)) {
        Avx2Row(clean, v, frameSeed, nearLimit, out);
        return;
    }
#endif
    (void)k;
    PlainRow(clean, v, 0, kSmallWidth, frameSeed, nearLimit, out);
}

}  // namespace simcam
