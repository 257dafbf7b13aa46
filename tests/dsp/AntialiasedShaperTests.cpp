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
    return curve.integrate (splat (position)).value[0];
}

double integralAt (const SaturationCurve& curve, double position)
{
    return curve.integrate (splat (position)).integral[0];
}

/** The shaper's output for a sequence of band changes (left lane; the right one carries −x), with
    anti-aliasing of the given order. */
std::vector<double> shaped (const std::vector<double>& changes, const SaturationCurve& curve, double rate,
    int order)
{
    AntialiasedShaper shaper;
    std::vector<StereoSample> in, out (changes.size(), StereoSample {});
    for (double x : changes)
        in.push_back (StereoSample { x, -x });

    // In uneven pieces, as the engine's callers split them.
    for (size_t start = 0, piece = 1; start < in.size(); start += piece, piece = piece % 61 + 7)
    {
        const size_t n = std::min (piece, in.size() - start);
        const double release = AntialiasedShaper::levelReleaseAt (rate);
        if (order == 1)
            shaper.addShapedFirstOrder (out.data() + start, in.data() + start, (int) n, curve, release);
        else
            shaper.addShapedSecondOrder (out.data() + start, in.data() + start, (int) n, curve, release);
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

TEST (AntialiasedShaper, TheCurvesIntegralsAreExactForItsSegmentsWithinTheTableAndBeyond)
{
    // The references, summed in long double: Simpson's rule on every segment for the integral,
    // which is exact for the cubic segments (they meet without a step), and three-point Gauss on
    // that integral for the second one, which is exact for its quartic pieces. Beyond the table the
    // curve is its limit.
    const SaturationCurve curve (1.0f);
    const int segments = SaturationCurve::numSegments;
    auto simpson = [&] (double from, double to)
    {
        return (to - from)
               * ((long double) unscaledCurveAt (curve, from)
                   + 4.0L * unscaledCurveAt (curve, (from + to) / 2.0) + unscaledCurveAt (curve, to))
               / 6.0L;
    };
    auto gauss = [&] (double from, double to)
    {
        const double middle = (from + to) / 2.0, half = (to - from) / 2.0, x = std::sqrt (0.6) * half;
        return half
               * (5.0L * integralAt (curve, middle - x) + 8.0L * integralAt (curve, middle)
                   + 5.0L * integralAt (curve, middle + x))
               / 9.0L;
    };
    std::vector<long double> first ((size_t) segments + 1, 0.0L), second = first;
    for (int j = 0; j < segments; ++j)
    {
        first[(size_t) j + 1] = first[(size_t) j] + simpson (j, j + 1.0);
        second[(size_t) j + 1] = second[(size_t) j] + gauss (j, j + 1.0);
    }
    const double limit = unscaledCurveAt (curve, 1e9);

    for (double p : { 0.0, 1e-7, 0.3, 1.0, 7.25, 100.5, 255.999, 511.5, 512.0, 600.0, 1e4, 4.6e6 })
    {
        long double expected, expectedSecond;
        if (p < segments)
        {
            const int j = (int) p;
            expected = first[(size_t) j] + simpson (j, p);
            expectedSecond = second[(size_t) j] + gauss (j, p);
        }
        else
        {
            const long double beyond = p - segments;
            expected = first.back() + limit * beyond;
            expectedSecond = second.back() + first.back() * beyond + limit * beyond * beyond / 2.0L;
        }

        const auto integrals = curve.integrate (StereoSample { p, -p });
        EXPECT_NEAR (integrals.integral[0], (double) expected, 1e-12 * (1.0 + std::abs ((double) expected)))
            << p;
        EXPECT_NEAR (integrals.secondIntegral[0], (double) expectedSecond,
            1e-12 * (1.0 + std::abs ((double) expectedSecond)))
            << p;
        EXPECT_EQ (integrals.integral[1], integrals.integral[0])
            << "the integral of an odd curve is even, at " << p;
        EXPECT_EQ (integrals.secondIntegral[1], -integrals.secondIntegral[0])
            << "and its second one odd, at " << p;
        EXPECT_EQ (integrals.value[1], -integrals.value[0]) << p;
    }
}

TEST (AntialiasedShaper, SmallAndSteadySignalsGetTheCurveItselfAndNothingEverOvershootsIt)
{
    const double rate = 88200.0;

    // Once the first one or two samples have left the average, what remains is rounding. For the
    // second order it is that of the second divided difference where a slow signal turns (6e-8 of
    // the peak for the 20 Hz tone below).
    struct Order
    {
        int order;
        double tolerance;
    };
    for (const Order o : { Order { 1, 1e-9 }, Order { 2, 1e-7 } })
        for (float drive : { 1.0f, 5.0f })
        {
            const SaturationCurve curve (drive);
            const double positionsPerInput = curve.getPositionsPerUnitInput();
            auto plain = [&] (double x) { return curve (splat (x))[0]; };

            // Small signals, a steady level and silence: the curve sample by sample.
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
                const auto out = shaped (changes, curve, rate, o.order);
                double peak = 0.0;
                for (double x : changes)
                    peak = std::max (peak, std::abs (plain (x)));
                for (size_t i = (size_t) o.order; i < out.size(); ++i)
                    ASSERT_NEAR (out[i], plain (changes[i]), o.tolerance * peak)
                        << c.name << ", order " << o.order << ", drive " << drive << ", sample " << i;
            }

            // Whatever comes (jumps between the extremes, clicks after silence, noise far beyond
            // the curve's knee, a jump from a saturated level to one far above it, a signal that
            // swings back to where it was or stops for a sample), the output stays within twice
            // the curve's own limit: the average is within it, and so is the linear part. Without
            // that hold, the jump into the loudest noise below went to 6.4 times the limit.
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
            for (int i = 0; i < 4000; ++i)
                hostile.push_back (
                    i % 7 == 0 ? hostile.back() : (i % 2 ? 300.0 : -7.0) * (i < 2000 ? 1.0 : 1e-3));
            for (double x : shaped (hostile, curve, rate, o.order))
                ASSERT_LE (std::abs (x), 2.0 * limit * (1.0 + 1e-12))
                    << "order " << o.order << ", drive " << drive;
        }
}
