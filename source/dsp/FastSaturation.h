#pragma once

#include "dsp/StereoVector.h"

#include <cmath>

namespace zerval::dsp
{
/** The band saturation curve for two lanes at once, without libm.

    shapeSample() is tanh (x·k/2) folded through a/(1 + a²/16), a second tanh, then scaled: an odd
    function of t = x·k that is flat to within 2e-9 beyond |t| = 20. Here it comes from one shared
    table of cubic Hermite segments over 0 … 20, built once from the exact curve and its
    derivative, so a sample costs a table lookup and three multiply-adds. It stays within 2e-7
    absolute of shapeSample() over the whole float range (a dense test holds it to that). */
class SaturationCurve
{
public:
    explicit SaturationCurve (float drive) noexcept;

    static constexpr int numSegments = 512;
    static constexpr double maxArgument = 20.0; // |t| from which the curve is its limit
    static constexpr double lastPosition = (double) numSegments * (1.0 - 1e-12);

    StereoSample operator() (StereoSample x) const noexcept
    {
        const StereoSample position = x * splat (segmentsPerUnitInput);
        StereoSample y;

        for (int lane = 0; lane < 2; ++lane)
        {
            // |position|, limited to the end of the last segment; NaN takes the limit as well.
            const double magnitude = std::fabs (position[lane]);
            const double limited = magnitude < lastPosition ? magnitude : lastPosition;
            const int index = static_cast<int> (limited);
            const double f = limited - static_cast<double> (index);
            const double* c = segments + 4 * index;
            const double v = ((c[3] * f + c[2]) * f + c[1]) * f + c[0];
            y[lane] = std::signbit (position[lane]) ? -v : v;
        }

        return y * splat (outputScale);
    }

private:
    double segmentsPerUnitInput; // k · numSegments / maxArgument
    double outputScale; // 1 / (drive · 10^(k₀/20))
    const double* segments; // numSegments × (c0, c1, c2, c3) of the unscaled curve in t
};
} // namespace zerval::dsp
