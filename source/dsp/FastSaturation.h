#pragma once

#include "dsp/StereoVector.h"

#include <emmintrin.h>

namespace zerval::dsp
{
/** The band saturation curve for two lanes at once, without libm.

    shapeSample() is tanh (x·k/2) folded through a/(1 + a²/16), a second tanh, then scaled: an odd
    function of t = x·k that is flat to within 2e-9 beyond |t| = 20. Here it comes from one shared
    table of cubic Hermite segments over 0 … 20, built once from the exact curve and its
    derivative, so a sample costs a table lookup and three multiply-adds. It stays within 2e-7
    absolute of shapeSample() over the whole float range (a dense test holds it to that). */
class SaturationCurve
{
public:
    explicit SaturationCurve (float drive) noexcept;

    static constexpr int numSegments = 512;
    static constexpr double maxArgument = 20.0; // |t| from which the curve is its limit

    StereoSample operator() (StereoSample x) const noexcept
    {
        const __m128d signBit = _mm_set1_pd (-0.0);
        const __m128d position = _mm_mul_pd ((__m128d) x, _mm_set1_pd (segmentsPerUnitInput));
        const __m128d sign = _mm_and_pd (position, signBit);

        // |position|, limited to the end of the last segment; NaN takes the limit as well.
        const __m128d magnitude = _mm_min_pd (_mm_andnot_pd (signBit, position),
            _mm_set1_pd ((double) numSegments * (1.0 - 1e-12)));
        const __m128i index = _mm_cvttpd_epi32 (magnitude);
        const __m128d f = _mm_sub_pd (magnitude, _mm_cvtepi32_pd (index));

        const double* left = segments + 4 * _mm_cvtsi128_si32 (index);
        const double* right = segments + 4 * _mm_cvtsi128_si32 (_mm_srli_si128 (index, 4));
        const __m128d c0 = _mm_loadh_pd (_mm_load_sd (left), right);
        const __m128d c1 = _mm_loadh_pd (_mm_load_sd (left + 1), right + 1);
        const __m128d c2 = _mm_loadh_pd (_mm_load_sd (left + 2), right + 2);
        const __m128d c3 = _mm_loadh_pd (_mm_load_sd (left + 3), right + 3);

        __m128d y = _mm_add_pd (_mm_mul_pd (c3, f), c2);
        y = _mm_add_pd (_mm_mul_pd (y, f), c1);
        y = _mm_add_pd (_mm_mul_pd (y, f), c0);
        return (StereoSample) _mm_mul_pd (_mm_xor_pd (y, sign), _mm_set1_pd (outputScale));
    }

private:
    double segmentsPerUnitInput; // k · numSegments / maxArgument
    double outputScale; // 1 / (drive · 10^(k₀/20))
    const double* segments; // numSegments × (c0, c1, c2, c3) of the unscaled curve in t
};
} // namespace zerval::dsp
