/*
 * Gathers the absolute peak of a fixed-length window across the channels, then moves the smoothed
 * level toward it once per window. An unfinished window carries over to the next call in
 * windowPeak and position.
 */
#include "dsp/LevelFollower.h"

#include <algorithm>
#include <cmath>

namespace zerval::dsp
{
void LevelFollower::prepare (double sampleRate) noexcept
{
    // At 44100 Hz this is 44 samples; the minimum of 1 keeps process() advancing at a rate of 0.
    windowLength = std::max (1, (int) std::lround (windowSeconds * sampleRate));
    // The weights use the rounded window's true duration, so rounding does not shift the time
    // constants.
    const double windowTime = sampleRate > 0.0 ? windowLength / sampleRate : windowSeconds;
    attackWeight = 1.0 - std::exp (-windowTime / attackSeconds);
    releaseWeight = 1.0 - std::exp (-windowTime / releaseSeconds);
    reset();
}

void LevelFollower::reset() noexcept
{
    smoothed = 0.0;
    windowPeak = 0.0f;
    position = 0;
}

void LevelFollower::process (const float* const* channels, int numChannels, int numFrames) noexcept
{
    const int count = std::min (numChannels, 2);

    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (numFrames - done, windowLength - position);

        for (int ch = 0; ch < count; ++ch)
            for (int i = done; i < done + n; ++i)
                windowPeak = std::max (windowPeak, std::fabs (channels[ch][i]));

        done += n;
        position += n;

        if (position == windowLength)
        {
            const double peak = windowPeak;
            smoothed += (peak > smoothed ? attackWeight : releaseWeight) * (peak - smoothed);
            windowPeak = 0.0f;
            position = 0;
        }
    }
}
} // namespace zerval::dsp
