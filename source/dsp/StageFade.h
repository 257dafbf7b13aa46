#pragma once

#include <algorithm>
#include <cmath>

namespace zerval::dsp
{
/** How much of one stage's change reaches the output (0: the stage is out of the path, 1: it is
    fully in), moving in a straight line when the stage is switched. A switch in mid-fade turns
    back from where the fade is, at the same speed. */
class StageFade
{
public:
    void setLength (int numSamples) noexcept { fullLength = std::max (1, numSamples); }

    void jumpTo (bool on) noexcept
    {
        from = to = on ? 1.0 : 0.0;
        position = length = 0;
    }

    /** Starts a fade toward on or off; true if the stage was out of the path until now. */
    bool switchTo (bool on) noexcept
    {
        const double goal = on ? 1.0 : 0.0;

        if (goal == to)
            return false;

        const bool entering = isOff();
        from = weightAt (0);
        to = goal;
        position = 0;
        length = std::max (1, (int) std::lround (fullLength * std::fabs (to - from)));
        return entering;
    }

    bool isFading() const noexcept { return position < length; }
    bool isOff() const noexcept { return ! isFading() && to == 0.0; }
    bool isOn() const noexcept { return ! isFading() && to == 1.0; }

    /** The weight of the sample `offset` samples after the current one (offset 0 is the weight
        of the last sample processed). */
    double weightAt (int offset) const noexcept
    {
        if (position + offset >= length)
            return to;

        return from + (to - from) * (double) (position + offset) / (double) length;
    }

    void advance (int numSamples) noexcept { position = std::min (length, position + numSamples); }

private:
    double from = 0.0, to = 0.0;
    int position = 0, length = 0, fullLength = 1;
};
} // namespace zerval::dsp
