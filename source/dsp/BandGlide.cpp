#include "dsp/BandGlide.h"

#include <cmath>

namespace zerval::dsp
{
namespace
{
    /** Geometric interpolation between two positive values (linear for a zero gain factor). */
    float between (float from, float to, double fraction) noexcept
    {
        if (from > 0.0f && to > 0.0f)
            return static_cast<float> ((double) from * std::pow ((double) to / (double) from, fraction));

        return static_cast<float> ((double) from + ((double) to - (double) from) * fraction);
    }
} // namespace

void BandGlide::jumpTo (const BandSettings& target) noexcept
{
    now = goal = start = target;
    stepsLeft = stepsTotal = 0;
}

void BandGlide::glideTo (const BandSettings& target, int numSteps) noexcept
{
    if (target == goal)
        return;

    // A new rate or shape is a new design, not a move.
    if (numSteps <= 0 || target.sampleRate != now.sampleRate || target.shape != now.shape)
    {
        jumpTo (target);
        return;
    }

    start = now;
    goal = target;
    stepsLeft = stepsTotal = numSteps;
}

void BandGlide::step() noexcept
{
    if (stepsLeft <= 0)
        return;

    --stepsLeft;

    if (stepsLeft == 0)
    {
        now = goal;
        return;
    }

    const double fraction = (double) (stepsTotal - stepsLeft) / (double) stepsTotal;
    now.frequencyHz = between (start.frequencyHz, goal.frequencyHz, fraction);
    now.q = between (start.q, goal.q, fraction);
    now.gainFactor = between (start.gainFactor, goal.gainFactor, fraction);
}
} // namespace zerval::dsp
