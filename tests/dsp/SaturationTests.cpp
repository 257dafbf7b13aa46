#include "dsp/LevelFollower.h"
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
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

    EXPECT_EQ (zerval::dsp::driveForMode (0), 1.0f);
    EXPECT_EQ (zerval::dsp::driveForMode (1), 1.0f);
    EXPECT_EQ (zerval::dsp::driveForMode (2), 5.0f);
}

TEST (LevelFollower, RisesSixtyPercentAndFallsFivePercentOfTheGapPerBlock)
{
    float level = 0.0f;
    level = zerval::dsp::nextSmoothedLevel (level, 1.0f);
    EXPECT_FLOAT_EQ (level, 0.6f);
    level = zerval::dsp::nextSmoothedLevel (level, 1.0f);
    EXPECT_FLOAT_EQ (level, 0.84f);
    level = zerval::dsp::nextSmoothedLevel (level, 0.0f);
    EXPECT_FLOAT_EQ (level, 0.84f * 0.95f);
    EXPECT_FLOAT_EQ (zerval::dsp::meterValueForLevel (level), 0.3f * level);
    EXPECT_EQ (zerval::dsp::nextSmoothedLevel (0.0f, 0.0f), 0.0f);
}
