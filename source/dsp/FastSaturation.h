#pragma once

#include "dsp/StereoVector.h"

#include <cstdint>
#include <cstring>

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
    static constexpr double lastPosition = (double) numSegments * (1.0 - 1e-12);

    StereoSample operator() (StereoSample x) const noexcept
    {
        const StereoBits signBit = splatBits (std::int64_t (1) << 63);
        const StereoSample position = x * splat (segmentsPerUnitInput);
        const StereoBits positionBits = asBits (position);

        // |position|, limited to the end of the last segment; NaN takes the limit as well (the
        // comparison is false for it).
        const StereoSample magnitude = asSample (positionBits & ~signBit);
        const StereoSample limited = magnitude < splat (lastPosition) ? magnitude : splat (lastPosition);
        const StereoIndex index = __builtin_convertvector(limited, StereoIndex);
        const StereoSample f = limited - __builtin_convertvector(index, StereoSample);

        // Each segment's four values in two 16-byte loads per lane, paired up across the lanes.
        const double* l = segments + 4 * index[0];
        const double* r = segments + 4 * index[1];
        StereoSample l01, l23, r01, r23;
        std::memcpy (&l01, l, sizeof (l01));
        std::memcpy (&l23, l + 2, sizeof (l23));
        std::memcpy (&r01, r, sizeof (r01));
        std::memcpy (&r23, r + 2, sizeof (r23));
        const StereoSample c0 = { l01[0], r01[0] }, c1 = { l01[1], r01[1] }, c2 = { l23[0], r23[0] },
                           c3 = { l23[1], r23[1] };
        const StereoSample v = ((c3 * f + c2) * f + c1) * f + c0;
        return asSample (asBits (v) ^ (positionBits & signBit)) * splat (outputScale);
    }

private:
    double segmentsPerUnitInput; // k · numSegments / maxArgument
    double outputScale; // 1 / (drive · 10^(k₀/20))
    const double* segments; // numSegments × (c0, c1, c2, c3) of the unscaled curve in t
};
} // namespace zerval::dsp
