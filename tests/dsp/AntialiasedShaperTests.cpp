#include "dsp/AntialiasedShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace zerval::dsp;

namespace
{
double unscaledCurveAt (const SaturationCurve& curve, double position)
{
    StereoSample value, integral;
    curve.valueAndIntegral (splat (position), value, integral);
    return value[0];
}

/** The shaper's output for a sequence of band changes (left lane; the right one carries −x). */
std::vector<double> shaped (const std::vector<double>& changes, const SaturationCurve& curve, double rate)
{
    AntialiasedShaper shaper;
    std::vector<StereoSample> in, out (changes.size(), StereoSample {});
    for (double x : changes)
        in.push_back (StereoSample { x, -x });

    // In uneven pieces, as the engine's callers split them.
    for (size_t start = 0, piece = 1; start < in.size(); start += piece, piece = piece % 61 + 7)
    {
        const size_t n = std::min (piece, in.size() - start);
        shaper.addShaped (out.data() + start, in.data() + start, (int) n, curve,
            AntialiasedShaper::levelReleaseAt (rate));
    }

    std::vector<double> left;
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ (out[i][1], -out[i][0]) << "the lanes differ at " << i;
        left.push_back (out[i][0]);
    }
    return left;
}
} // namespace

TEST (AntialiasedShaper, TheCurvesIntegralIsExactForItsSegmentsWithinTheTableAndBeyond)
{
    // The reference: Simpson's rule on every segment, which is exact for the cubic segments (the
    // segments meet without a step), summed in long double; beyond the table the curve is its
    // limit.
    const SaturationCurve curve (1.0f);
    const int segments = SaturationCurve::numSegments;
    std::vector<long double> reference ((size_t) segments + 1, 0.0L);
    for (int j = 0; j < segments; ++j)
        reference[(size_t) j + 1] =
            reference[(size_t) j]
            + ((long double) unscaledCurveAt (curve, j) + 4.0L * unscaledCurveAt (curve, j + 0.5)
                  + unscaledCurveAt (curve, j + 1.0))
                  / 6.0L;
    const double limit = unscaledCurveAt (curve, 1e9);

    for (double p : { 0.0, 1e-7, 0.3, 1.0, 7.25, 100.5, 255.999, 511.5, 512.0, 600.0, 1e4, 4.6e6 })
    {
        long double expected;
        if (p < segments)
        {
            const int j = (int) p;
            const double f = p - j, mid = j + f / 2.0;
            expected = reference[(size_t) j]
                       + f
                             * ((long double) unscaledCurveAt (curve, j) + 4.0L * unscaledCurveAt (curve, mid)
                                 + unscaledCurveAt (curve, p))
                             / 6.0L;
        }
        else
        {
            expected = reference.back() + (long double) limit * (p - segments);
        }

        StereoSample value, integral;
        curve.valueAndIntegral (StereoSample { p, -p }, value, integral);
        EXPECT_NEAR (integral[0], (double) expected, 1e-12 * (1.0 + std::abs ((double) expected))) << p;
        EXPECT_EQ (integral[1], integral[0]) << "the integral of an odd curve is even, at " << p;
        EXPECT_EQ (value[1], -value[0]) << p;
    }
}

TEST (AntialiasedShaper, SmallAndSteadySignalsGetTheCurveItselfAndNothingEverOvershootsIt)
{
    const double rate = 88200.0;

    for (float drive : { 1.0f, 5.0f })
    {
        const SaturationCurve curve (drive);
        const double positionsPerInput = curve.getPositionsPerUnitInput();
        auto plain = [&] (double x) { return curve (splat (x))[0]; };

        // Small signals, a steady level and silence: the curve sample by sample, to rounding.
        struct Exact
        {
            const char* name;
            std::function<double (int)> signal;
        };
        const Exact exact[] = {
            { "a quiet 15 kHz tone",
                [&] (int i) { return 1e-4 / positionsPerInput * std::sin (0.3 * M_PI * i); } },
            { "a quiet 20 Hz tone",
                [&] (int i) { return 1e-3 / positionsPerInput * std::sin (1.4e-3 * i); } },
            { "a loud constant", [] (int) { return 3.0; } },
            { "silence", [] (int) { return 0.0; } },
        };
        for (const auto& c : exact)
        {
            std::vector<double> changes;
            for (int i = 0; i < 4000; ++i)
                changes.push_back (c.signal (i));
            const auto out = shaped (changes, curve, rate);
            double peak = 0.0;
            for (double x : changes)
                peak = std::max (peak, std::abs (plain (x)));
            for (size_t i = 1; i < out.size(); ++i)
                ASSERT_NEAR (out[i], plain (changes[i]), 1e-9 * peak)
                    << c.name << ", drive " << drive << ", sample " << i;
        }

        // Whatever comes (jumps between the extremes, clicks after silence, noise far beyond the
        // curve's knee, a jump from a saturated level to one far above it), the output stays
        // within twice the curve's own limit: the average is within it, and so is the linear
        // part. Without that hold, the jump into the loudest noise below went to 6.4 times the
        // limit.
        const double limit = std::abs (plain (1e9));
        std::mt19937 random (7);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        std::vector<double> hostile;
        for (int i = 0; i < 20000; ++i)
        {
            const int part = i / 2000;
            const double scale = std::pow (10.0, part % 5 - 1); // 0.1 … 1000 input units
            hostile.push_back (part < 5 ? scale * uniform (random)
                                        : (i % 500 == 0 ? scale * (i % 1000 == 0 ? 1.0 : -1.0) : 0.0));
            if (i % 3000 == 1500)
                hostile.back() = (i % 2 ? -1.0 : 1.0) * 1000.0;
        }
        for (double x : shaped (hostile, curve, rate))
            ASSERT_LE (std::abs (x), 2.0 * limit * (1.0 + 1e-12)) << "drive " << drive;
    }
}
