#pragma once

namespace zerval::dsp
{
/** Left and right side by side in one 128-bit vector (SSE2 on x86-64, NEON on 64-bit ARM): the
    engine runs both channels in lockstep. GCC and Clang vector extensions give element-wise
    arithmetic on it, so no architecture's intrinsics are needed. */
typedef double StereoSample __attribute__ ((vector_size (16)));

inline StereoSample splat (double v) noexcept { return StereoSample { v, v }; }

/** True when both lanes are finite (NaN and infinities fail the comparison). */
inline bool isFinite (StereoSample v) noexcept
{
    const StereoSample d = v - v; // 0 for finite lanes, NaN otherwise
    return d[0] == 0.0 && d[1] == 0.0;
}
} // namespace zerval::dsp
