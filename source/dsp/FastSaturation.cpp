#include "dsp/FastSaturation.h"

namespace zerval::dsp
{
namespace
{
    constexpr double plusTwoDb = 1.2589254117941673; // 10^(2/20)
    constexpr double outputNormaliser = 1.1559692208338124; // 10^(plusTwoDb/20)
} // namespace

SaturationCurve::SaturationCurve (float drive) noexcept
    // The curve's gain is the single-precision product +2 dB × drive, as in shapeSample().
    : k (static_cast<double> (static_cast<float> (plusTwoDb * static_cast<double> (drive))))
    , outputScale (1.0 / (static_cast<double> (drive) * outputNormaliser))
{
}
} // namespace zerval::dsp
