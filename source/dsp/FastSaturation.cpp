#include "dsp/FastSaturation.h"

#include <array>
#include <cmath>

namespace zerval::dsp
{
namespace
{
    constexpr double plusTwoDb = 1.2589254117941673; // 10^(2/20)
    constexpr double outputNormaliser = 1.1559692208338124; // 10^(plusTwoDb/20)

    /** tanh (r (tanh (t/2))) with r (a) = a / (1 + a²/16), and its derivative in t. */
    double curve (double t) noexcept
    {
        const double a = std::tanh (t / 2.0);
        return std::tanh (a / (1.0 + a * a / 16.0));
    }

    double slope (double t) noexcept
    {
        const double a = std::tanh (t / 2.0);
        const double v = std::tanh (a / (1.0 + a * a / 16.0));
        const double fold = (1.0 - a * a / 16.0) / ((1.0 + a * a / 16.0) * (1.0 + a * a / 16.0));
        return (1.0 - v * v) * fold * (1.0 - a * a) / 2.0;
    }

    /** Cubic Hermite segments in the local coordinate 0 … 1 of each segment. Built while the
        program (or plug-in) loads, before any engine exists. */
    struct Segments
    {
        Segments()
        {
            const double h = SaturationCurve::maxArgument / SaturationCurve::numSegments;

            for (int j = 0; j < SaturationCurve::numSegments; ++j)
            {
                const double y0 = curve (j * h), y1 = curve ((j + 1) * h);
                const double m0 = slope (j * h) * h, m1 = slope ((j + 1) * h) * h;
                auto* c = values.data() + 4 * j;
                c[0] = y0;
                c[1] = m0;
                c[2] = 3.0 * (y1 - y0) - 2.0 * m0 - m1;
                c[3] = 2.0 * (y0 - y1) + m0 + m1;
            }

            // The integrals up to each segment's start, then each segment's second integral as a
            // quintic in its local coordinate u: e0 + e1·u + c0/2·u² + c1/6·u³ + c2/12·u⁴ + c3/20·u⁵.
            double integral = 0.0, second = 0.0;

            for (int j = 0; j < SaturationCurve::numSegments; ++j)
            {
                const auto* c = values.data() + 4 * j;
                auto* e = secondIntegrals.data() + SaturationCurve::quinticStride * j;
                e[0] = second;
                e[1] = integral;
                e[2] = c[0] / 2.0;
                e[3] = c[1] / 6.0;
                e[4] = c[2] / 12.0;
                e[5] = c[3] / 20.0;

                // The last segment's integrals go only as far as the table does.
                const double end =
                    j + 1 < SaturationCurve::numSegments ? 1.0 : SaturationCurve::lastPosition - (double) j;
                // ∫₀ᵉⁿᵈ of the integral over the segment, which starts at `integral`.
                second += (integral
                              + (((c[3] * 0.05 * end + c[2] * (1.0 / 12.0)) * end + c[1] * (1.0 / 6.0)) * end
                                    + c[0] * 0.5)
                                    * end)
                          * end;
                integral += SaturationCurve::integralOfSegment (c[0], c[1], c[2], c[3], end);
            }

            limitIntegral = integral;
        }

        alignas (32) std::array<double, 4 * SaturationCurve::numSegments> values {};
        alignas (16) std::array<double,
            SaturationCurve::quinticStride * SaturationCurve::numSegments> secondIntegrals {};
        double limitIntegral = 0.0;
    };

    const Segments sharedSegments;
} // namespace

SaturationCurve::SaturationCurve (float drive) noexcept
    // The curve's gain is the single-precision product +2 dB × drive, as in shapeSample().
    : segmentsPerUnitInput (static_cast<double> (static_cast<float> (plusTwoDb * static_cast<double> (drive)))
                            * numSegments / maxArgument)
    , outputScale (1.0 / (static_cast<double> (drive) * outputNormaliser))
    , segments (sharedSegments.values.data())
    , secondIntegrals (sharedSegments.secondIntegrals.data())
    , limitIntegral (sharedSegments.limitIntegral)
    , unscaledLimit (valueAt (lastPosition))
{
}

double SaturationCurve::valueAt (double position) const noexcept
{
    return locate (splat (position)).value[0];
}
} // namespace zerval::dsp
