/*
 * Feeds known signals to a level follower and compares its reading with a reference run or with
 * the exponential curve of its time constants. A follower is prepared with the rate first and then
 * keeps its state between process calls, so consecutive blocks act as one continuous signal.
 */
#include "dsp/LevelFollower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using zerval::dsp::LevelFollower;

namespace
{
/** A sine burst: 0.3 s at 0.8, then 0.1 s at 0.2, read at the end. */
float readingAfterBurst (double rate, int blockSize)
{
    // The burst ends in a quieter part so that the reading is taken while the level is falling,
    // where an error in timing shows up as an error in level.
    const int loud = (int) (0.3 * rate), total = loud + (int) (0.1 * rate);
    std::vector<float> left ((size_t) total), right ((size_t) total);
    for (int i = 0; i < total; ++i)
        left[(size_t) i] = right[(size_t) i] =
            (i < loud ? 0.8f : 0.2f) * (float) std::sin (2.0 * M_PI * 997.0 * i / rate);

    LevelFollower follower;
    follower.prepare (rate);

    for (int start = 0; start < total; start += blockSize)
    {
        const float* channels[] = { left.data() + start, right.data() + start };
        follower.process (channels, 2, std::min (blockSize, total - start));
    }

    return follower.level();
}
} // namespace

TEST (LevelFollower, ReadsTheSameForAnyBlockSizeAndRate)
{
    const float reference = readingAfterBurst (44100.0, 512);
    // The reference must lie strictly between the two amplitudes; a reading that had already
    // settled could hide differences in release speed.
    EXPECT_GT (reference, 0.2f);
    EXPECT_LT (reference, 0.8f);

    for (double rate : { 44100.0, 192000.0 })
        for (int blockSize : { 32, 512, 4096 })
            EXPECT_NEAR (20.0 * std::log10 (readingAfterBurst (rate, blockSize) / reference), 0.0, 0.1)
                << rate << " Hz, blocks of " << blockSize;
}

TEST (LevelFollower, RisesAndFallsWithItsTimeConstants)
{
    // A step to 1 and back to 0, at 48 kHz: after one time constant the level has gone 63 % of
    // the way, within a window's quantisation.
    constexpr double rate = 48000.0;
    LevelFollower follower;
    follower.prepare (rate);

    // The follower is captured by reference, so each call continues from the level the previous
    // one left.
    auto run = [&follower] (float value, double seconds)
    {
        std::vector<float> block ((size_t) std::lround (seconds * rate), value);
        const float* channels[] = { block.data() };
        follower.process (channels, 1, (int) block.size());
        return follower.level();
    };

    EXPECT_NEAR (run (1.0f, LevelFollower::attackSeconds), 1.0 - std::exp (-1.0), 0.15);
    // A further second at 1 brings the level close to full, so that the release starts from about
    // 1 and should reach 1/e, about 0.37.
    run (1.0f, 1.0);
    EXPECT_NEAR (run (0.0f, LevelFollower::releaseSeconds), std::exp (-1.0), 0.03);
    EXPECT_FLOAT_EQ (zerval::dsp::meterValueForLevel (0.5f), 0.15f);
}
