#pragma once

#include "dsp/FastSaturation.h"
#include "dsp/StereoVector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zerval::dsp
{
/** The saturation of one band's changes at an oversampled rate, with antiderivative
    anti-aliasing of the first or the second order, and its state.

    The curve g is split into a linear part β·x and the rest. The rest is averaged over the
    straight lines between the samples rather than taken at the samples alone, through the curve's
    antiderivatives G₁ and G₂:
    - first order, over the last sample interval: (G₁(x) − G₁(x₁)) / (x − x₁). This takes about
      20 dB off what the curve folds back from above the fast rate's Nyquist frequency.
    - second order, over the last two intervals with a triangular weight that peaks at the middle
      sample: 2 / (x − x₂) · ((G₂(x) − G₂(x₁)) / (x − x₁) − (G₂(x₁) − G₂(x₂)) / (x₁ − x₂)). Its
      weight takes far more off, at about 1.4 times the cost.
    The linear part passes as it is. β is the curve's gain at the band's recent level: the ratio of
    g(x)·x to x², each followed by a one-pole over `levelSeconds`. For small signals it is g's slope
    at 0, so they pass as without anti-aliasing and the EQ curve stays that of no oversampling; a
    hard-driven band has a small β and averages nearly all of its output. A loud sample weighs in
    at once (its square dominates both sums), so β never lags an onset. A jump far beyond the
    recent level can meet a β that still holds the lower level's larger gain: there the linear
    part is held to the curve's limit (a steady signal never comes near it).

    Everything runs per sample, so the output does not depend on how the host splits its blocks.
    Both orders keep the same state, so either may take over from the other. */
struct AntialiasedShaper
{
    StereoSample previous {}, beforePrevious {}; // the last two changes, in input units
    StereoSample weightedOutput {}; // followed g(x)·x, in curve positions
    StereoSample weightedPower {}; // followed 2·x², in curve positions

    static constexpr double levelSeconds = 0.01;

    void reset() noexcept { *this = AntialiasedShaper {}; }

    /** Forgets the level, for another curve: β is learnt again from the next sample. */
    void forgetLevel() noexcept { weightedOutput = weightedPower = StereoSample {}; }

    bool isFinite() const noexcept
    {
        return dsp::isFinite (previous) && dsp::isFinite (beforePrevious) && dsp::isFinite (weightedOutput)
               && dsp::isFinite (weightedPower);
    }

    /** The level followers' factor per sample at the given (fast) rate. */
    static double levelReleaseAt (double sampleRate) noexcept
    {
        return std::exp (-1.0 / (levelSeconds * sampleRate));
    }

    /** data[i] += the shaped change[i], for numSamples samples, averaged over one interval;
        `release` comes from levelReleaseAt(). */
    void addShapedFirstOrder (StereoSample* data, const StereoSample* change, int numSamples,
        const SaturationCurve& curve, double release) noexcept
    {
        if (numSamples <= 0)
            return;

        const StereoSample k = splat (curve.getPositionsPerUnitInput()),
                           scale = splat (curve.getOutputScale()), r = splat (release), one = splat (1.0),
                           smallest = splat (firstOrderStep), limit = splat (curve.getUnscaledLimit());
        Point last;
        lookUp<1> (&previous, 1, k, curve, &last);
        StereoSample output = weightedOutput, power = weightedPower;
        Point points[runLength];

        for (int start = 0; start < numSamples; start += runLength)
        {
            const int n = std::min (runLength, numSamples - start);
            lookUp<1> (change + start, n, k, curve, points);

            for (int j = 0; j < n; ++j)
            {
                const Point& now = points[j];
                const StereoSample p = now.position;
                output = output * r + now.value * p;
                power = power * r + (p + p) * p;

                // (G₁(x) − G₁(x₁)) / d + β·d/2 with β = output / (power / 2), over one division.
                // The power is positive whenever the samples are apart; where they (nearly)
                // coincide, the average is the curve itself.
                const StereoSample d = p - last.position;
                const auto apart = magnitude (d) > smallest;
                const StereoSample q = apart ? d : one;
                const StereoSample inverse = one / (q * power);
                const StereoSample averaged =
                    (now.integral - last.integral) * power * inverse + held (output * d * q * inverse, limit);
                data[start + j] += (apart ? averaged : now.value) * scale;
                last = now;
            }
        }

        keep (change, numSamples, output, power);
    }

    /** The same, averaged over two intervals. */
    void addShapedSecondOrder (StereoSample* data, const StereoSample* change, int numSamples,
        const SaturationCurve& curve, double release) noexcept
    {
        if (numSamples <= 0)
            return;

        const StereoSample k = splat (curve.getPositionsPerUnitInput()),
                           scale = splat (curve.getOutputScale()), r = splat (release), two = splat (2.0),
                           third = splat (1.0 / 3.0), relative = splat (relativeStep),
                           smallest = splat (smallestStep), limit = splat (curve.getUnscaledLimit());
        Point older, last;
        lookUp<2> (&beforePrevious, 1, k, curve, &older);
        lookUp<2> (&previous, 1, k, curve, &last);
        StereoSample p1 = last.position, p2 = older.position, s1 = last.integral, s2 = older.integral;
        StereoSample output = weightedOutput, power = weightedPower;
        Point points[runLength];

        for (int start = 0; start < numSamples; start += runLength)
        {
            const int n = std::min (runLength, numSamples - start);
            lookUp<2> (change + start, n, k, curve, points);

            for (int j = 0; j < n; ++j)
            {
                const StereoSample p = points[j].position, s0 = points[j].integral;
                output = output * r + points[j].value * p;
                power = power * r + (p + p) * p;

                // The average and β = output / (power / 2) over one division. Where two of the
                // three samples (nearly) coincide, rounding in the divided differences would
                // outweigh them: there the limits take over, below.
                const StereoSample d1 = p - p1, d2 = p1 - p2, span = p - p2;
                const StereoSample step =
                    (magnitude (p) + magnitude (p1) + magnitude (p2)) * relative + smallest;
                const StereoSample m1 = magnitude (d1), m2 = magnitude (d2), ms = magnitude (span);
                const StereoSample m12 = m1 < m2 ? m1 : m2;
                const auto apart = (m12 < ms ? m12 : ms) > step;
                const StereoSample spread = apart ? d1 * d2 * span : power; // power: anything nonzero
                const StereoSample inverse = two / (spread * power);
                StereoSample averaged = ((s0 - s1) * d2 - (s1 - s2) * d1) * power * inverse;

                // The linear part: β·x less what the average already holds of it, β·(x + x₁ + x₂)/3.
                StereoSample linear = output * (p + p - p1 - p2) * third * spread * inverse;

                if (! (apart[0] && apart[1]))
                    for (int lane = 0; lane < 2; ++lane)
                        if (! apart[lane])
                        {
                            const auto limits = averageNearlyStill (curve, { p[lane], p1[lane], p2[lane] },
                                { s0[lane], s1[lane], s2[lane] }, points[j].value[lane], step[lane],
                                output[lane], power[lane]);
                            averaged[lane] = limits.averaged;
                            linear[lane] = limits.linear;
                        }

                data[start + j] += (averaged + held (linear, limit)) * scale;
                p2 = p1;
                p1 = p;
                s2 = s1;
                s1 = s0;
            }
        }

        keep (change, numSamples, output, power);
    }

private:
    // First order: below this distance in curve positions, rounding in the difference of the
    // integrals would outweigh the averaging; the curve differs from the average by at most 1e-7
    // of its limit.
    static constexpr double firstOrderStep = 1e-5;

    // Second order: below this distance between samples, relative to their size, rounding in the
    // second divided difference would outweigh it (it costs about 2⁻⁵² / relativeStep² of the
    // curve's limit); the limits that take over there are as close.
    static constexpr double relativeStep = 1e-5;
    static constexpr double smallestStep = 1e-9; // in curve positions: far below any audible level

    // The curve is looked up for a run of samples first, then averaged: two lighter loops keep
    // more of their values in registers than one, and cost about a tenth less.
    static constexpr int runLength = 64;

    /** A sample's position on the curve, the curve there and the integral that the order
        averages: G₁ for the first order, G₂ for the second. */
    struct Point
    {
        StereoSample position, value, integral;
    };

    template <int order>
    static void lookUp (const StereoSample* change, int numSamples, StereoSample k,
        const SaturationCurve& curve, Point* points) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const StereoSample position = change[i] * k;
            const auto integrals = curve.integrate (position);
            points[i] = { position, integrals.value,
                order == 1 ? integrals.integral : integrals.secondIntegral };
        }
    }

    static StereoSample magnitude (StereoSample v) noexcept
    {
        return asSample (asBits (v) & ~splatBits (std::int64_t (1) << 63));
    }

    static StereoSample held (StereoSample linear, StereoSample limit) noexcept
    {
        const StereoSample below = linear < limit ? linear : limit; // minpd and maxpd
        return below > -limit ? below : -limit;
    }

    void keep (const StereoSample* change, int numSamples, StereoSample output, StereoSample power) noexcept
    {
        beforePrevious = numSamples > 1 ? change[numSamples - 2] : previous;
        previous = change[numSamples - 1];
        weightedOutput = output;
        weightedPower = power;
    }

    /** One lane of the second order where two or three of its samples (nearly) coincide: the
        limits of the divided differences, from the first integral and the curve. */
    struct Limits
    {
        double averaged, linear;
    };

    static Limits averageNearlyStill (const SaturationCurve& curve, std::array<double, 3> positions,
        std::array<double, 3> seconds, double value, double step, double output, double power) noexcept
    {
        const auto [p, p1, p2] = positions;
        const auto [s0, s1, s2] = seconds;
        const double d1 = p - p1, d2 = p1 - p2, span = p - p2;

        if (std::abs (span) <= step && std::abs (d1) <= step)
            return { value, 0.0 }; // held still: the curve itself

        const double linear = power > 0.0 ? output * (p + p - p1 - p2) * (2.0 / 3.0) / power : 0.0;
        const auto newer = curve.integrate (StereoSample { p, p1 }), oldest = curve.integrate (splat (p2));
        const double g0 = newer.value[0], g1 = newer.value[1], g2 = oldest.value[0];
        const double i0 = newer.integral[0], i1 = newer.integral[1], i2 = oldest.integral[0];

        if (std::abs (span) > step)
        {
            // A divided difference of G₂ over a (nearly) empty interval is the mean of G₁ over it:
            // the trapezoid less its error term, from the curve at the two ends.
            auto mean = [] (double ia, double ib, double ga, double gb, double d)
            { return (ia + ib) * 0.5 - (ga - gb) * d / 12.0; };
            const double later = std::abs (d1) > step ? (s0 - s1) / d1 : mean (i0, i1, g0, g1, d1);
            const double before = std::abs (d2) > step ? (s1 - s2) / d2 : mean (i1, i2, g1, g2, d2);
            return { 2.0 * (later - before) / span, linear };
        }

        // Back where it was two samples ago: the limit as x₂ → x, with G₂ at their middle from the
        // two ends less g·span²/8.
        const double middle = (p + p2) * 0.5, delta = middle - p1;
        const double secondAtMiddle = (s0 + s2) * 0.5 - (g0 + g2) * 0.0625 * span * span;
        return { 2.0 / delta * ((i0 + i2) * 0.5 - (secondAtMiddle - s1) / delta), linear };
    }
};
} // namespace zerval::dsp
