#pragma once

#include "dsp/FastSaturation.h"
#include "dsp/StereoVector.h"

#include <cmath>

namespace zerval::dsp
{
/** The saturation of one band's changes at an oversampled rate, with first-order antiderivative
    anti-aliasing, and its state.

    The curve g is split into a linear part β·x and the rest. The rest is averaged over each
    sample interval through its antiderivative G: (G(x) − G(x₁)) / (x − x₁) is the curve applied to
    the straight line between the two samples rather than to the samples alone, which takes about
    20 dB off what it folds back from above the fast rate's Nyquist frequency. The linear part
    passes as it is. β is the curve's gain at the band's recent level: the ratio of g(x)·x to x²,
    each followed by a one-pole over `levelSeconds`. For small signals it is g's slope at 0, so
    they pass exactly as without anti-aliasing and the EQ curve stays that of no oversampling;
    a hard-driven band has a small β and averages nearly all of its output. A loud sample weighs
    in at once (its square dominates both sums), so β never lags an onset.

    Everything runs per sample, so the output does not depend on how the host splits its blocks. */
struct AntialiasedShaper
{
    StereoSample previous {}; // the last change, in input units
    StereoSample weightedOutput {}; // followed g(x)·x, in curve positions
    StereoSample weightedPower {}; // followed 2·x², in curve positions

    static constexpr double levelSeconds = 0.01;

    void reset() noexcept { *this = AntialiasedShaper {}; }

    /** Forgets the level, for another curve: β is learnt again from the next sample. */
    void forgetLevel() noexcept { weightedOutput = weightedPower = StereoSample {}; }

    bool isFinite() const noexcept
    {
        return dsp::isFinite (previous) && dsp::isFinite (weightedOutput) && dsp::isFinite (weightedPower);
    }

    /** The level followers' factor per sample at the given (fast) rate. */
    static double levelReleaseAt (double sampleRate) noexcept
    {
        return std::exp (-1.0 / (levelSeconds * sampleRate));
    }

    /** data[i] += the shaped change[i], for numSamples samples; `release` comes from
        levelReleaseAt(). */
    void addShaped (StereoSample* data, const StereoSample* change, int numSamples,
        const SaturationCurve& curve, double release) noexcept
    {
        if (numSamples <= 0)
            return;

        const StereoSample k = splat (curve.getPositionsPerUnitInput()),
                           scale = splat (curve.getOutputScale()), r = splat (release), one = splat (1.0),
                           smallestStep = splat (minimumStep);
        const StereoBits signBit = splatBits (std::int64_t (1) << 63);

        const StereoSample limit = splat (curve.getUnscaledLimit());
        StereoSample p1 = previous * k, g1, integral1;
        curve.valueAndIntegral (p1, g1, integral1);
        StereoSample output = weightedOutput, power = weightedPower;

        for (int i = 0; i < numSamples; ++i)
        {
            const StereoSample p = change[i] * k;
            StereoSample g, integral;
            curve.valueAndIntegral (p, g, integral);
            output = output * r + g * p;
            power = power * r + (p + p) * p;

            // (G(p) − G(p₁)) / d + β·d/2 with β = output / (power / 2), over one division. The
            // power is positive whenever the samples are apart; where they (nearly) coincide, the
            // average is the curve itself. A jump far beyond the recent level can meet a β that
            // still holds the lower level's larger gain: there the linear part is held to the
            // curve's limit (a steady signal never comes near it).
            const StereoSample d = p - p1;
            const auto apart = asSample (asBits (d) & ~signBit) > smallestStep;
            const StereoSample q = apart ? d : one;
            const StereoSample inverse = one / (q * power);
            const StereoSample linear = output * d * q * inverse;
            const StereoSample below = linear < limit ? linear : limit; // minpd and maxpd
            const StereoSample held = below > -limit ? below : -limit;
            const StereoSample averaged = (integral - integral1) * power * inverse + held;
            data[i] += (apart ? averaged : g) * scale;
            p1 = p;
            integral1 = integral;
        }

        previous = change[numSamples - 1];
        weightedOutput = output;
        weightedPower = power;
    }

private:
    // Below this distance in curve positions, rounding in the difference of the integrals would
    // outweigh the averaging; the curve differs from the average by at most 1e-7 of its limit.
    static constexpr double minimumStep = 1e-5;
};
} // namespace zerval::dsp
