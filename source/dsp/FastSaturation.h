#pragma once

#include "dsp/StereoVector.h"

namespace zerval::dsp
{
/** The band saturation curve for two lanes at once, without libm.

    It follows shapeSample() (tanh (x·k/2), folded through a/(1 + a²/16), a second tanh, scaled)
    to within 2e-7 absolute over the whole float range. The first tanh comes from a short
    polynomial exp (the argument is clamped where tanh is 1 in single precision anyway); the fold
    and the second tanh, whose argument stays within ±16/17, merge into one rational function
    built on the [7/6] continued-fraction approximant of tanh, so each lane costs one division. */
struct SaturationCurve
{
    explicit SaturationCurve (float drive) noexcept;

    StereoSample operator() (StereoSample x) const noexcept
    {
        // t = 2 · (x · k/2), clamped where tanh is ±1 to well beyond single precision.
        StereoSample t = x * splat (k);
        t = t > splat (maxArgument) ? splat (maxArgument) : t;
        t = t < splat (-maxArgument) ? splat (-maxArgument) : t;
        t = t == t ? t : splat (0.0); // NaN shapes to 0

        const StereoSample e = exp (t);
        const StereoSample n = e - splat (1.0);
        const StereoSample d = e + splat (1.0);

        // a = n/d; r = a / (1 + a²/16) = p/q.
        const StereoSample p = n * d;
        const StereoSample q = d * d + splat (0.0625) * n * n;

        // tanh (p/q) ≈ p·q·(10395 q⁴ + 1260 p² q² + 21 p⁴) / (10395 q⁶ + 4725 p² q⁴ + 210 p⁴ q² + p⁶)
        const StereoSample pp = p * p;
        const StereoSample qq = q * q;
        const StereoSample num =
            p * q * ((splat (10395.0) * qq + splat (1260.0) * pp) * qq + splat (21.0) * pp * pp);
        const StereoSample den =
            ((splat (10395.0) * qq + splat (4725.0) * pp) * qq + splat (210.0) * pp * pp) * qq + pp * pp * pp;
        return num / den * splat (outputScale);
    }

    /** exp for |t| ≤ 20: 2^n · e^f with |f| ≤ ln2/2, e^f from its Taylor series to the 11th power. */
    static StereoSample exp (StereoSample t) noexcept
    {
        constexpr double log2e = 1.4426950408889634;
        constexpr double ln2Hi = 0.6931471803691238; // ln 2 split so that n · ln2Hi is exact
        constexpr double ln2Lo = 1.9082149292705877e-10;
        constexpr double roundingMagic = 6755399441055744.0; // 2^52 + 2^51

        const StereoSample shifted = t * splat (log2e) + splat (roundingMagic);
        const StereoSample n = shifted - splat (roundingMagic);
        const StereoSample f = (t - n * splat (ln2Hi)) - n * splat (ln2Lo);

        StereoSample poly = splat (1.0 / 39916800.0);
        poly = poly * f + splat (1.0 / 3628800.0);
        poly = poly * f + splat (1.0 / 362880.0);
        poly = poly * f + splat (1.0 / 40320.0);
        poly = poly * f + splat (1.0 / 5040.0);
        poly = poly * f + splat (1.0 / 720.0);
        poly = poly * f + splat (1.0 / 120.0);
        poly = poly * f + splat (1.0 / 24.0);
        poly = poly * f + splat (1.0 / 6.0);
        poly = poly * f + splat (0.5);
        poly = poly * f + splat (1.0);
        poly = poly * f + splat (1.0);

        // The low mantissa bits of `shifted` hold n; move n + 1023 into the exponent field.
        // (Casting between vector types of one size keeps the bits.)
        constexpr std::int64_t magicBits = 0x4338000000000000; // the bits of roundingMagic
        const StereoInt nBits = (StereoInt) shifted - StereoInt { magicBits, magicBits };
        const StereoInt scaleBits = (nBits + StereoInt { 1023, 1023 }) << 52;
        return poly * (StereoSample) scaleBits;
    }

    static constexpr double maxArgument = 20.0;

    double k; // 2 · (k/2): the curve's input gain, doubled for exp (2·u)
    double outputScale; // 1 / (drive · 10^(k₀/20))
};
} // namespace zerval::dsp
