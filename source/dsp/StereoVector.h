#pragma once

#include <cstdint>

namespace zerval::dsp
{
/** Left and right side by side in one SSE2 register: the engine runs both channels in lockstep.
    GCC and Clang vector extensions give element-wise arithmetic on it. */
typedef double StereoSample __attribute__ ((vector_size (16)));
typedef std::int64_t StereoInt __attribute__ ((vector_size (16)));

inline StereoSample splat (double v) noexcept { return StereoSample { v, v }; }

/** Lane-wise maximum of |v|, used to spot non-finite or runaway values. */
inline double largestMagnitude (StereoSample v) noexcept
{
    const double l = v[0] < 0.0 ? -v[0] : v[0];
    const double r = v[1] < 0.0 ? -v[1] : v[1];
    return l > r ? l : r;
}

/** True when both lanes are finite (NaN and infinities fail the comparison). */
inline bool isFinite (StereoSample v) noexcept
{
    const StereoSample d = v - v; // 0 for finite lanes, NaN otherwise
    return d[0] == 0.0 && d[1] == 0.0;
}
} // namespace zerval::dsp
