/*
 * Implements the shaper as two tanh stages with a rational fold between them, ending in a division
 * by drive, which must therefore be nonzero.
 */
#include "dsp/Saturation.h"

#include <cmath>
#include <limits>

namespace zerval::dsp
{
namespace
{
    constexpr double plusTwoDb = 1.2589254117941673; // 10^(2/20)
    constexpr double outputNormaliser = 1.1559692208338124; // 10^(plusTwoDb/20)

    /** tanh evaluated as (e − 1)/(e + 1), e = exp (2x), saturating where e overflows. */
    float saturatingTanh (float x) noexcept
    {
        const double e = std::exp (2.0 * static_cast<double> (x));

        // Once 2x passes about 709, e is infinite and the quotient below would be NaN; large
        // negative x needs no such case, since e falls to 0 and gives −1.
        if (e > std::numeric_limits<double>::max())
            return 1.0f;

        return static_cast<float> ((e - 1.0) / (e + 1.0));
    }
} // namespace

float shapeSample (float x, float drive) noexcept
{
    const auto k = static_cast<float> (plusTwoDb * static_cast<double> (drive));
    const float a = saturatingTanh (x * k / 2.0f);
    const float h = a / 2.0f;
    // At full saturation a = 1 and h = 0.5, so r = 1/1.0625 ≈ 0.941 and v ≈ 0.736.
    const auto r = static_cast<float> ((2.0 * h) / (1.0 + 0.25 * static_cast<double> (h * h)));
    const float v = saturatingTanh (r);
    return static_cast<float> (static_cast<double> (v) / (static_cast<double> (drive) * outputNormaliser));
}
} // namespace zerval::dsp
