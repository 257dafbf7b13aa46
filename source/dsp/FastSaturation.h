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
        const Segment s = locate (x * splat (segmentsPerUnitInput));
        return asSample (asBits (s.value) ^ s.sign) * splat (outputScale);
    }

    /** For antiderivative anti-aliasing: the unscaled curve g and its integral from 0, both at
        `position` = x · getPositionsPerUnitInput(). The integral is that of the very segments
        operator() evaluates, so it is exact for them; beyond the table it grows with the limit. */
    void valueAndIntegral (StereoSample position, StereoSample& value, StereoSample& integral) const noexcept
    {
        const Segment s = locate (position);
        const StereoSample f = s.fraction;
        const StereoSample start = { integrals[s.index[0]], integrals[s.index[1]] };
        integral =
            start + integralOfSegment (s.c0, s.c1, s.c2, s.c3, f) + s.value * (s.magnitude - s.limited);
        value = asSample (asBits (s.value) ^ s.sign);
    }

    /** The unscaled curve's value from the end of the table on: its limit. */
    double getUnscaledLimit() const noexcept { return unscaledLimit; }

    double getPositionsPerUnitInput() const noexcept { return segmentsPerUnitInput; }
    double getOutputScale() const noexcept { return outputScale; }

    /** ∫₀ᶠ of a segment's cubic c0 + c1·u + c2·u² + c3·u³. */
    template <typename T>
    static T integralOfSegment (T c0, T c1, T c2, T c3, T f) noexcept
    {
        const T quarter = T {} + 0.25, third = T {} + 1.0 / 3.0, half = T {} + 0.5;
        return (((c3 * quarter * f + c2 * third) * f + c1 * half) * f + c0) * f;
    }

private:
    double valueAt (double position) const noexcept; // the unscaled curve, one lane

    struct Segment
    {
        StereoSample magnitude, limited, fraction, c0, c1, c2, c3, value;
        StereoIndex index;
        StereoBits sign;
    };

    Segment locate (StereoSample position) const noexcept
    {
        const StereoBits signBit = splatBits (std::int64_t (1) << 63);
        const StereoBits positionBits = asBits (position);
        Segment s;
        s.sign = positionBits & signBit;

        // |position|, limited to the end of the last segment; NaN takes the limit as well (the
        // comparison is false for it).
        s.magnitude = asSample (positionBits & ~signBit);
        s.limited = s.magnitude < splat (lastPosition) ? s.magnitude : splat (lastPosition);
        s.index = __builtin_convertvector(s.limited, StereoIndex);
        s.fraction = s.limited - __builtin_convertvector(s.index, StereoSample);

        // Each segment's four values in two 16-byte loads per lane, paired up across the lanes.
        const double* l = segments + 4 * s.index[0];
        const double* r = segments + 4 * s.index[1];
        StereoSample l01, l23, r01, r23;
        std::memcpy (&l01, l, sizeof (l01));
        std::memcpy (&l23, l + 2, sizeof (l23));
        std::memcpy (&r01, r, sizeof (r01));
        std::memcpy (&r23, r + 2, sizeof (r23));
        s.c0 = StereoSample { l01[0], r01[0] };
        s.c1 = StereoSample { l01[1], r01[1] };
        s.c2 = StereoSample { l23[0], r23[0] };
        s.c3 = StereoSample { l23[1], r23[1] };
        const StereoSample f = s.fraction;
        s.value = ((s.c3 * f + s.c2) * f + s.c1) * f + s.c0;
        return s;
    }

    double segmentsPerUnitInput; // k · numSegments / maxArgument
    double outputScale; // 1 / (drive · 10^(k₀/20))
    const double* segments; // numSegments × (c0, c1, c2, c3) of the unscaled curve in t
    const double* integrals; // numSegments: the curve's integral up to each segment, in positions
    double unscaledLimit;
};
} // namespace zerval::dsp
