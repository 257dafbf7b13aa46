#pragma once

namespace zerval::ui
{
/** Frames in every knob strip and in the meter strip. */
inline constexpr int filmstripFrames = 60;

/** The last knob frame ever shown. A position maps to position × 59 truncated, so only the
        very top would reach 59; it is held at 58 and shares that frame with positions from 58/59 up. */
inline constexpr int lastKnobFrame = 58;

/** The knob frame for a proportional position 0 … 1: position × 59 in single precision,
        truncated toward zero, limited to 0 … 58. */
int knobFrameForPosition (float proportionalPosition) noexcept;

/** The meter frame for a position 0 … 1: position × numFrames in single precision, rounded to
        the nearest integer (an exact half to the even one), limited to 0 … numFrames − 1. */
int meterFrameForPosition (float position, int numFrames) noexcept;

/** The largest reading that exceeds 0, or 0 when none does (negative and NaN readings count as 0). */
float peakOfReadings (const float* readings, int numReadings) noexcept;

/** The meter position for a peak reading: its fourth root, taken as two square roots in double
        precision. Compresses the range so that quiet signals still move the needle. */
float meterPositionForPeak (float peak) noexcept;
} // namespace zerval::ui
