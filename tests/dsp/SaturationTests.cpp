#include "dsp/FastSaturation.h"
#include "dsp/LevelFollower.h"
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using zerval::dsp::shapeSample;

TEST (Saturation, SmallSignalsPassAtTheSameSlopeForEveryDrive)
{
    for (float drive : { 1.0f, 5.0f })
        for (float x : { 1e-6f, -1e-5f, 1e-4f })
            EXPECT_NEAR (shapeSample (x, drive) / x, 0.5445, 1e-3) << "drive " << drive;
}

TEST (Saturation, OutputIsBoundedOddAndFiniteForAnyFiniteInput)
{
    struct Case
    {
        float drive;
        double bound; // tanh (16/17) / (drive × 1.1559692)
    };

    for (auto c : { Case { 1.0f, 0.63649 }, Case { 5.0f, 0.12730 } })
    {
        float previous = -1.0f;

        for (float x = -50.0f; x <= 50.0f; x += 0.01f)
        {
            const float y = shapeSample (x, c.drive);
            ASSERT_TRUE (std::isfinite (y));
            ASSERT_LE (std::abs (y), c.bound) << x;
            EXPECT_FLOAT_EQ (y, -shapeSample (-x, c.drive));
            EXPECT_GE (y, previous - 1e-7f) << "not monotonic at " << x;
            previous = y;
        }

        for (float x :
            { 1e30f, -1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() })
        {
            const float y = shapeSample (x, c.drive);
            EXPECT_TRUE (std::isfinite (y));
            EXPECT_NEAR (std::abs (y), std::tanh (16.0 / 17.0) / (c.drive * 1.1559692208338124), 1e-6);
        }
    }
}

TEST (Saturation, FastCurveIsWithinTwoTenMillionthsOfTheExactOneOverTheWholeFloatRange)
{
    // Every 97th bit pattern of the positive floats, from the smallest denormal to the largest
    // finite value, in both lanes with opposite signs: about 22 million inputs per drive, every
    // binade sampled thousands of times. Under an emulator (make test-arm64) every 997th: still
    // hundreds of inputs in every binade.
#ifndef ZERVAL_DENSE_STRIDE
#define ZERVAL_DENSE_STRIDE 97
#endif
    for (float drive : { 1.0f, 5.0f })
    {
        const zerval::dsp::SaturationCurve curve (drive);
        double worst = 0.0;
        float worstAt = 0.0f;

        for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += ZERVAL_DENSE_STRIDE)
        {
            float x;
            std::memcpy (&x, &bits, sizeof x);
            const auto y = curve (zerval::dsp::StereoSample { (double) x, (double) -x });
            const double error = std::max (std::abs (y[0] - (double) shapeSample (x, drive)),
                std::abs (y[1] - (double) shapeSample (-x, drive)));

            if (error > worst)
                worst = error, worstAt = x;
        }

        EXPECT_LT (worst, 2e-7) << "drive " << drive << ", worst at " << worstAt;

        // The ends: infinities saturate like the largest values, and even NaN stays finite.
        const auto inf = std::numeric_limits<double>::infinity();
        const auto ends = curve (zerval::dsp::StereoSample { inf, -inf });
        EXPECT_NEAR (ends[0], shapeSample (std::numeric_limits<float>::max(), drive), 2e-7);
        EXPECT_EQ (ends[1], -ends[0]);
        EXPECT_TRUE (std::isfinite (curve (zerval::dsp::StereoSample { std::nan (""), 0.0 })[0]));
    }
}
