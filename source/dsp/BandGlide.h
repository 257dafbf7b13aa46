#pragma once

#include "dsp/FilterDesign.h"

namespace zerval::dsp
{
/** Moves one band's frequency, Q and gain toward new targets in equal steps on a logarithmic
    scale (octaves, and decibels for the gain), so a host's one-value-per-block automation does not
    step the coefficients. The last step lands exactly on the target, so a setting that holds
    still designs exactly the coefficients it would design without gliding. */
class BandGlide
{
public:
    /** Jumps to a setting at once. */
    void jumpTo (const BandSettings& target) noexcept;

    /** Starts (or redirects) a glide from where the band is now, over numSteps steps. */
    void glideTo (const BandSettings& target, int numSteps) noexcept;

    /** Advances one step (nothing once the target is reached). */
    void step() noexcept;

    const BandSettings& current() const noexcept { return now; }
    const BandSettings& target() const noexcept { return goal; }

private:
    BandSettings now {}, goal {}, start {};
    int stepsLeft = 0, stepsTotal = 0;
};
} // namespace zerval::dsp
