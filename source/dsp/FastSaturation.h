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
    static constexpr int quinticStride = 6;

    StereoSample operator() (StereoSample x) const noexcept
    {
        const Segment s = locate (x * splat (segmentsPerUnitInput));
        return asSample (asBits (s.value) ^ s.sign) * splat (outputScale);
    }

    /** For antiderivative anti-aliasing: the unscaled curve g, its integral from 0 and its second
        integral (∫₀ᵖ ∫₀ᵘ g), at `position` = x · getPositionsPerUnitInput(). They are the integrals
        of the very segments operator() evaluates, so they are exact for them; beyond the table the
        curve is its limit. g and the second integral are odd, the integral is even. */
    struct Integrals
    {
        StereoSample value, integral, secondIntegral;
    };

    Integrals integrate (StereoSample position) const noexcept
    {
        const Segment s = locate (position);
        const StereoSample f = s.fraction, beyond = s.magnitude - s.limited;
        const Quintic q = secondIntegralOf (s.index);

        const StereoSample atLimited = q.e1 + integralOfSegment (s.c0, s.c1, s.c2, s.c3, f);

        // Beyond the table the curve is its limit, so the integral grows linearly from there.
        const StereoSample second = q.e0 + (q.e1 + (q.e2 + (q.e3 + (q.e4 + q.e5 * f) * f) * f) * f) * f
                                    + (splat (limitIntegral) + splat (unscaledLimit * 0.5) * beyond) * beyond;
        return { asSample (asBits (s.value) ^ s.sign), atLimited + s.value * beyond,
            asSample (asBits (second) ^ s.sign) };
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
    double valueAt (double position) const noexcept; // the unscaled curve, one lane, position ≥ 0

    struct Segment
    {
        StereoSample magnitude, limited, fraction, c0, c1, c2, c3, value;
        StereoIndex index;
        StereoBits sign;
    };

    /** The second integral over a segment as a quintic in its local coordinate: e0 and e1 are
        the second integral and the integral at its start. */
    struct Quintic
    {
        StereoSample e0, e1, e2, e3, e4, e5;
    };

    Quintic secondIntegralOf (StereoIndex index) const noexcept
    {
        const double* l = secondIntegrals + quinticStride * index[0];
        const double* r = secondIntegrals + quinticStride * index[1];
        Quintic q;
        pairAcrossLanes (l, r, q.e0, q.e1);
        pairAcrossLanes (l + 2, r + 2, q.e2, q.e3);
        pairAcrossLanes (l + 4, r + 4, q.e4, q.e5);
        return q;
    }

    /** Two neighbouring table values of the left lane's row and of the right lane's, as
        {l[0], r[0]} and {l[1], r[1]}: one 16-byte load per lane and two shuffles. */
    static void pairAcrossLanes (const double* l, const double* r, StereoSample& first,
        StereoSample& second) noexcept
    {
        StereoSample left, right;
        std::memcpy (&left, l, sizeof (left));
        std::memcpy (&right, r, sizeof (right));
        first = __builtin_shufflevector (left, right, 0, 2);
        second = __builtin_shufflevector (left, right, 1, 3);
    }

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

        const double* l = segments + 4 * s.index[0];
        const double* r = segments + 4 * s.index[1];
        pairAcrossLanes (l, r, s.c0, s.c1);
        pairAcrossLanes (l + 2, r + 2, s.c2, s.c3);
        const StereoSample f = s.fraction;
        s.value = ((s.c3 * f + s.c2) * f + s.c1) * f + s.c0;
        return s;
    }

    double segmentsPerUnitInput; // k · numSegments / maxArgument
    double outputScale; // 1 / (drive · 10^(k₀/20))
    const double* segments; // numSegments × (c0, c1, c2, c3) of the unscaled curve in t
    const double* secondIntegrals; // numSegments × quinticStride: each segment's Quintic, in positions
    double limitIntegral; // the integral at the end of the table
    double unscaledLimit;
};
} // namespace zerval::dsp
