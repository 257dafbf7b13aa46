#pragma once

namespace zerval::dsp
{
/** Soft saturation of a band's contribution (filtered minus unfiltered signal).

        tanh (x·k/2) with k = +2 dB × drive, folded through a/(1 + a²/16), a second tanh, then
        scaled down by drive × 1.1559692. Small signals pass at 0.5445 × x for any drive; the
        output never exceeds about 0.636 / drive in magnitude and is finite for every finite x. */
float shapeSample (float x, float drive) noexcept;
} // namespace zerval::dsp
