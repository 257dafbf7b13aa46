#include "dsp/LevelFollower.h"

namespace zerval::dsp
{
float nextSmoothedLevel (float smoothedLevel, float blockPeak) noexcept
{
    const float w = smoothedLevel > blockPeak ? 0.05f : 0.6f;
    const float weightedPeak = w * blockPeak;
    return static_cast<float> (static_cast<double> (weightedPeak)
                               + (1.0 - static_cast<double> (w)) * static_cast<double> (smoothedLevel));
}
} // namespace zerval::dsp
