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

        StereoSample inSegment, unused;
        integralsOfSegment (q.e1, s.c0, s.c1, s.c2, s.c3, f, inSegment, unused);
        const StereoSample atLimited = q.e1 + inSegment;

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

    /** ∫₀ᶠ and ∫₀ᶠ ∫₀ᵘ of a segment's cubic c0 + c1·u + c2·u² + c3·u³, the second with
        `start` · f for the integral at the segment's start. */
    template <typename T>
    static void integralsOfSegment (T start, T c0, T c1, T c2, T c3, T f, T& integral, T& second) noexcept
    {
        const T half = T {} + 0.5, third = T {} + 1.0 / 3.0, quarter = T {} + 0.25, sixth = T {} + 1.0 / 6.0,
                twelfth = T {} + 1.0 / 12.0, twentieth = T {} + 0.05;
        integral = (((c3 * quarter * f + c2 * third) * f + c1 * half) * f + c0) * f;
        second = (start + (((c3 * twentieth * f + c2 * twelfth) * f + c1 * sixth) * f + c0 * half) * f) * f;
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
        // Three 16-byte loads per lane, paired up across the lanes.
        const double* l = secondIntegrals + quinticStride * index[0];
        const double* r = secondIntegrals + quinticStride * index[1];
        StereoSample l01, l23, l45, r01, r23, r45;
        std::memcpy (&l01, l, sizeof (l01));
        std::memcpy (&l23, l + 2, sizeof (l23));
        std::memcpy (&l45, l + 4, sizeof (l45));
        std::memcpy (&r01, r, sizeof (r01));
        std::memcpy (&r23, r + 2, sizeof (r23));
        std::memcpy (&r45, r + 4, sizeof (r45));
        return { __builtin_shufflevector (l01, r01, 0, 2), __builtin_shufflevector (l01, r01, 1, 3),
            __builtin_shufflevector (l23, r23, 0, 2), __builtin_shufflevector (l23, r23, 1, 3),
            __builtin_shufflevector (l45, r45, 0, 2), __builtin_shufflevector (l45, r45, 1, 3) };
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

        // Each segment's four values in two 16-byte loads per lane, paired up across the lanes.
        const double* l = segments + 4 * s.index[0];
        const double* r = segments + 4 * s.index[1];
        StereoSample l01, l23, r01, r23;
        std::memcpy (&l01, l, sizeof (l01));
        std::memcpy (&l23, l + 2, sizeof (l23));
        std::memcpy (&r01, r, sizeof (r01));
        std::memcpy (&r23, r + 2, sizeof (r23));
        s.c0 = __builtin_shufflevector (l01, r01, 0, 2);
        s.c1 = __builtin_shufflevector (l01, r01, 1, 3);
        s.c2 = __builtin_shufflevector (l23, r23, 0, 2);
        s.c3 = __builtin_shufflevector (l23, r23, 1, 3);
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
