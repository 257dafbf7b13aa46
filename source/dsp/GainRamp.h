#pragma once

namespace zerval::dsp
{
/** A gain that moves to a new target in a straight line over a fixed number of samples. */
class GainRamp
{
public:
    void setRampLength (int numSamples) noexcept { rampLength = numSamples; }

    void jumpTo (double target) noexcept
    {
        current = goal = target;
        countdown = 0;
    }

    void setTarget (double target) noexcept
    {
        if (target == goal)
            return;

        if (rampLength <= 0)
        {
            jumpTo (target);
            return;
        }

        goal = target;
        countdown = rampLength;
        increment = (goal - current) / (double) countdown;
    }

    double next() noexcept
    {
        if (countdown <= 0)
            return goal;

        --countdown;
        current = countdown > 0 ? current + increment : goal;
        return current;
    }

    double target() const noexcept { return goal; }

private:
    double current = 1.0, goal = 1.0, increment = 0.0;
    int countdown = 0, rampLength = 0;
};
} // namespace zerval::dsp
