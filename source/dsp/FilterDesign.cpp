/*
 * Turns a band's settings into one second-order filter section and offers two checks on the
 * result. designBand() picks a recipe by shape, and each recipe returns six raw numbers: the
 * numerator terms c[0] to c[2], then the denominator terms c[3] to c[5], by rising delay.
 * magnitudeDb() and isFinite() read that same order. The functions keep no state, so a result
 * depends on the arguments alone.
 */
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zerval::dsp
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double twoPi = 2.0 * pi;

    // The classic bilinear-transform recipes, in double precision throughout: at 192 kHz a
    // low-frequency shelf built in single precision is a tenth of a decibel off its own curve.

    RawCoefficients lowPass (double sampleRate, double frequency, double q) noexcept
    {
        // The cotangent needs a frequency above 0 and below half the sample rate. At 0 it is
        // infinite, c1 becomes 0 and their product is NaN, which isFinite() reports. At a quarter
        // of the rate n is 1, so q = 0.5 gives c1 = 0.25 and the set 0.25, 0.5, 0.25, 1, 0, 0.
        const double n = 1 / std::tan (pi * frequency / sampleRate);
        const double nSquared = n * n;
        const double invQ = 1 / q;
        const double c1 = 1 / (1 + invQ * n + nSquared);
        return { c1, c1 * 2, c1, 1, c1 * 2 * (1 - nSquared), c1 * (1 - invQ * n + nSquared) };
    }

    RawCoefficients highPass (double sampleRate, double frequency, double q) noexcept
    {
        // Here n is the tangent itself, not its reciprocal, which is why the nSquared terms swap
        // signs against lowPass(). The numerator c1, -2·c1, c1 sums to zero, so a constant input
        // is blocked.
        const double n = std::tan (pi * frequency / sampleRate);
        const double nSquared = n * n;
        const double invQ = 1 / q;
        const double c1 = 1 / (1 + invQ * n + nSquared);
        return { c1, c1 * -2, c1, 1, c1 * 2 * (nSquared - 1), c1 * (1 - invQ * n + nSquared) };
    }

    /** The angular frequency of a shelf or peak; designs never go below 2 Hz. */
    double omegaFor (double sampleRate, double frequency) noexcept
    {
        return (2 * pi * std::max (frequency, 2.0)) / sampleRate;
    }

    /** The terms both shelves are made of. */
    struct ShelfTerms
    {
        // Both shelves unpack these fields by position, so their order here must match the
        // structured bindings there.
        double A, aminus1, aplus1, coso, beta, aminus1TimesCoso;
    };

    ShelfTerms shelfTerms (double sampleRate, double frequency, double q, double gainFactor) noexcept
    {
        // With 0.0 as the first argument, std::max also turns the NaN from a negative gain factor
        // into 0.
        const double A = std::max (0.0, std::sqrt (gainFactor));
        const double aminus1 = A - 1, aplus1 = A + 1;
        const double omega = omegaFor (sampleRate, frequency);
        const double coso = std::cos (omega);
        const double beta = std::sin (omega) * std::sqrt (A) / q;
        return { A, aminus1, aplus1, coso, beta, aminus1 * coso };
    }

    RawCoefficients lowShelf (double sampleRate, double frequency, double q, double gainFactor) noexcept
    {
        const auto [A, aminus1, aplus1, coso, beta, aminus1TimesCoso] =
            shelfTerms (sampleRate, frequency, q, gainFactor);
        // At gain factor 1, A is 1 and aminus1 is 0, so numerator and denominator are equal and
        // the shelf passes its input unchanged. Otherwise the gain is A², the gain factor itself,
        // at 0 Hz and 1 at half the sample rate. The fourth term is not 1, unlike in the pass
        // filters.
        return { A * (aplus1 - aminus1TimesCoso + beta), A * 2 * (aminus1 - aplus1 * coso),
            A * (aplus1 - aminus1TimesCoso - beta), aplus1 + aminus1TimesCoso + beta,
            -2 * (aminus1 + aplus1 * coso), aplus1 + aminus1TimesCoso - beta };
    }

    RawCoefficients highShelf (double sampleRate, double frequency, double q, double gainFactor) noexcept
    {
        const auto [A, aminus1, aplus1, coso, beta, aminus1TimesCoso] =
            shelfTerms (sampleRate, frequency, q, gainFactor);
        return { A * (aplus1 + aminus1TimesCoso + beta), A * -2 * (aminus1 + aplus1 * coso),
            A * (aplus1 + aminus1TimesCoso - beta), aplus1 - aminus1TimesCoso + beta,
            2 * (aminus1 - aplus1 * coso), aplus1 - aminus1TimesCoso - beta };
    }

    RawCoefficients peak (double sampleRate, double frequency, double q, double gainFactor) noexcept
    {
        const double A = std::max (0.0, std::sqrt (gainFactor));
        const double omega = omegaFor (sampleRate, frequency);
        const double alpha = std::sin (omega) / (q * 2);
        const double c2 = -2 * std::cos (omega);
        const double alphaTimesA = alpha * A;
        // A gain factor of 0 makes this infinite, and isFinite() then returns false.
        const double alphaOverA = alpha / A;
        return { 1 + alphaTimesA, c2, 1 - alphaTimesA, 1 + alphaOverA, c2, 1 - alphaOverA };
    }
} // namespace

float qForSwitch (float rawSwitchValue) noexcept
{
    // The cast truncates towards zero, so 0.9 still selects 3.1 and 1.0 selects 0.5.
    return static_cast<int> (rawSwitchValue) == 0 ? 3.1f : 0.5f;
}

float bandGainFactor (float gainDb, float scaleFactor) noexcept
{
    const float d = scaleFactor * gainDb;
    // At -100 dB and below, or for NaN, the factor is exactly 0. A gain of 12 dB scaled by 0.5
    // gives 6 dB, about 1.995.
    return d > -100.0f ? std::pow (10.0f, 0.05f * d) : 0.0f;
}

float limitFrequencyForRate (float frequencyHz, double sampleRate) noexcept
{
    if (sampleRate >= 44100.0)
        return frequencyHz;

    // Keeps the frequency below half the rate, where the pass filters' tangent has its pole: at
    // 32000 Hz the ceiling is 14400 Hz. designBand() does not apply this limit itself.
    return std::min (frequencyHz, static_cast<float> (0.45 * sampleRate));
}

RawCoefficients designBand (const BandSettings& s) noexcept
{
    switch (s.shape)
    {
        case FilterShape::lowPass: return lowPass (s.sampleRate, s.frequencyHz, s.q);
        case FilterShape::highPass: return highPass (s.sampleRate, s.frequencyHz, s.q);
        case FilterShape::lowShelf: return lowShelf (s.sampleRate, s.frequencyHz, s.q, s.gainFactor);
        case FilterShape::peak: return peak (s.sampleRate, s.frequencyHz, s.q, s.gainFactor);
        case FilterShape::highShelf: return highShelf (s.sampleRate, s.frequencyHz, s.q, s.gainFactor);
    }

    // Reached only for a shape value without a case above; the zero in c[3] makes isFinite()
    // reject the result.
    return {};
}

double magnitudeDb (const RawCoefficients& c, double frequencyHz, double sampleRate) noexcept
{
    const auto w = twoPi * frequencyHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const auto num = c[0] + c[1] * z1 + c[2] * z2;
    const auto den = c[3] + c[4] * z1 + c[5] * z2;
    // Being a ratio, this needs no normalised denominator. A numerator of zero, as for a high-pass
    // at 0 Hz, gives minus infinity.
    return 20.0 * std::log10 (std::abs (num) / std::abs (den));
}

bool isFinite (const RawCoefficients& coefficients) noexcept
{
    for (auto c : coefficients)
        if (! std::isfinite (c))
            return false;

    // A zero leading denominator term is finite but cannot be divided out, so it fails too.
    return coefficients[3] != 0.0;
}
} // namespace zerval::dsp
