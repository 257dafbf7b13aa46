#pragma once

#include <cstdint>
#include <cstring>

namespace zerval::dsp
{
/** Left and right side by side in one 128-bit vector (SSE2 on x86-64, NEON on 64-bit ARM): the
    engine runs both channels in lockstep. GCC and Clang vector extensions give element-wise
    arithmetic on it, so no architecture's intrinsics are needed. */
typedef double StereoSample __attribute__ ((vector_size (16)));

/** The same two lanes as bits, for masks and signs, and as 32-bit integers, for table indices. */
typedef std::int64_t StereoBits __attribute__ ((vector_size (16)));
typedef std::int32_t StereoIndex __attribute__ ((vector_size (8)));

inline StereoSample splat (double v) noexcept { return StereoSample { v, v }; }
inline StereoBits splatBits (std::int64_t v) noexcept { return StereoBits { v, v }; }

inline StereoBits asBits (StereoSample v) noexcept
{
    StereoBits bits;
    std::memcpy (&bits, &v, sizeof (v));
    return bits;
}

inline StereoSample asSample (StereoBits bits) noexcept
{
    StereoSample v;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** True when both lanes are finite (NaN and infinities fail the comparison). */
inline bool isFinite (StereoSample v) noexcept
{
    const StereoSample d = v - v; // 0 for finite lanes, NaN otherwise
    return d[0] == 0.0 && d[1] == 0.0;
}
} // namespace zerval::dsp
