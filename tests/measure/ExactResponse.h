#pragma once

// The response a band's design is meant to have, computed independently of the design code: the
// analogue prototype of each shape, seen through the bilinear transform that is warped to meet it
// at the band's frequency, in long double.

#include "dsp/FilterDesign.h"

#include <cmath>
#include <complex>

namespace zerval::test
{
inline double exactMagnitudeDb (const dsp::BandSettings& band, double hz)
{
    using C = std::complex<long double>;
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double rate = band.sampleRate;
    const long double f0 = std::max<long double> (band.frequencyHz, 2.0L);
    const C s (0.0L, std::tan (pi * (long double) hz / rate) / std::tan (pi * f0 / rate));
    const long double q = band.q;
    const long double a = std::sqrt ((long double) band.gainFactor);
    const long double rootA = std::sqrt (a);

    C h;
    switch (band.shape)
    {
        case dsp::FilterShape::lowPass: h = 1.0L / (s * s + s / q + 1.0L); break;
        case dsp::FilterShape::highPass: h = s * s / (s * s + s / q + 1.0L); break;
        case dsp::FilterShape::lowShelf:
            h = a * (s * s + rootA / q * s + a) / (a * s * s + rootA / q * s + 1.0L);
            break;
        case dsp::FilterShape::highShelf:
            h = a * (a * s * s + rootA / q * s + 1.0L) / (s * s + rootA / q * s + a);
            break;
        case dsp::FilterShape::peak: h = (s * s + s * (a / q) + 1.0L) / (s * s + s / (a * q) + 1.0L); break;
    }

    return (double) (20.0L * std::log10 (std::abs (h)));
}
} // namespace zerval::test
