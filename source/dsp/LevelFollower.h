#pragma once

namespace zerval::dsp
{
/** The meter's peak follower, one step per block: it closes 60 % of the gap to a higher peak
        and 5 % of the gap to a lower one, so its time constants follow the block size. */
float nextSmoothedLevel (float smoothedLevel, float blockPeak) noexcept;

/** The value handed to the meter for a smoothed level. */
inline float meterValueForLevel (float smoothedLevel) noexcept { return 0.3f * smoothedLevel; }
} // namespace zerval::dsp
