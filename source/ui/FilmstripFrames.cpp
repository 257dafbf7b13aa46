#include "ui/FilmstripFrames.h"

#include <cmath>

namespace zerval::ui
{
int knobFrameForPosition (float proportionalPosition) noexcept
{
    const float scaled = proportionalPosition * (float) (filmstripFrames - 1);

    // Written so that NaN falls to frame 0 as well.
    if (! (scaled >= 0.0f))
        return 0;

    if (scaled >= (float) lastKnobFrame)
        return lastKnobFrame;

    return (int) scaled;
}

int meterFrameForPosition (float position, int numFrames) noexcept
{
    if (numFrames <= 0)
        return 0;

    // nearbyint rounds in the current mode, which is to-nearest-even unless someone changed it.
    const float rounded = std::nearbyint (position * (float) numFrames);

    if (! (rounded >= 0.0f))
        return 0;

    if (rounded >= (float) (numFrames - 1))
        return numFrames - 1;

    return (int) rounded;
}

float peakOfReadings (const float* readings, int numReadings) noexcept
{
    float peak = 0.0f;

    for (int i = 0; i < numReadings; ++i)
        if (readings[i] > peak)
            peak = readings[i];

    return peak;
}

float meterPositionForPeak (float peak) noexcept
{
    if (! (peak > 0.0f))
        return 0.0f;

    return (float) std::sqrt (std::sqrt ((double) peak));
}
} // namespace zerval::ui
