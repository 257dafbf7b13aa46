#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zerval::dsp
{
namespace
{
    constexpr float pi = 3.14159265358979323846f;
    constexpr double twoPi = 6.28318530717958647692;

    // The recipes below keep the reference recipes' single-precision arithmetic step for step (the
    // same operands, the same order), so each design is bit-identical to the coefficient tables.

    RawCoefficients lowPass (double sampleRate, float frequency, float q) noexcept
    {
        const float n = 1 / std::tan (pi * frequency / static_cast<float> (sampleRate));
        const float nSquared = n * n;
        const float invQ = 1 / q;
        const float c1 = 1 / (1 + invQ * n + nSquared);
        return { c1, c1 * 2, c1, 1, c1 * 2 * (1 - nSquared), c1 * (1 - invQ * n + nSquared) };
    }

    RawCoefficients highPass (double sampleRate, float frequency, float q) noexcept
    {
        const float n = std::tan (pi * frequency / static_cast<float> (sampleRate));
        const float nSquared = n * n;
        const float invQ = 1 / q;
        const float c1 = 1 / (1 + invQ * n + nSquared);
        return { c1, c1 * -2, c1, 1, c1 * 2 * (nSquared - 1), c1 * (1 - invQ * n + nSquared) };
    }

    /** The angular frequency of a shelf or peak; designs never go below 2 Hz. */
    float omegaFor (double sampleRate, float frequency) noexcept
    {
        return (2 * pi * std::max (frequency, 2.0f)) / static_cast<float> (sampleRate);
    }

    /** The terms both shelves are made of. */
    struct ShelfTerms
    {
        float A, aminus1, aplus1, coso, beta, aminus1TimesCoso;
    };

    ShelfTerms shelfTerms (double sampleRate, float frequency, float q, float gainFactor) noexcept
    {
        const float A = std::max (0.0f, std::sqrt (gainFactor));
        const float aminus1 = A - 1, aplus1 = A + 1;
        const float omega = omegaFor (sampleRate, frequency);
        const float coso = std::cos (omega);
        const float beta = std::sin (omega) * std::sqrt (A) / q;
        return { A, aminus1, aplus1, coso, beta, aminus1 * coso };
    }

    RawCoefficients lowShelf (double sampleRate, float frequency, float q, float gainFactor) noexcept
    {
        const auto [A, aminus1, aplus1, coso, beta, aminus1TimesCoso] =
            shelfTerms (sampleRate, frequency, q, gainFactor);
        return { A * (aplus1 - aminus1TimesCoso + beta), A * 2 * (aminus1 - aplus1 * coso),
            A * (aplus1 - aminus1TimesCoso - beta), aplus1 + aminus1TimesCoso + beta,
            -2 * (aminus1 + aplus1 * coso), aplus1 + aminus1TimesCoso - beta };
    }

    RawCoefficients highShelf (double sampleRate, float frequency, float q, float gainFactor) noexcept
    {
        const auto [A, aminus1, aplus1, coso, beta, aminus1TimesCoso] =
            shelfTerms (sampleRate, frequency, q, gainFactor);
        return { A * (aplus1 + aminus1TimesCoso + beta), A * -2 * (aminus1 + aplus1 * coso),
            A * (aplus1 + aminus1TimesCoso - beta), aplus1 - aminus1TimesCoso + beta,
            2 * (aminus1 - aplus1 * coso), aplus1 - aminus1TimesCoso - beta };
    }

    RawCoefficients peak (double sampleRate, float frequency, float q, float gainFactor) noexcept
    {
        const float A = std::max (0.0f, std::sqrt (gainFactor));
        const float omega = omegaFor (sampleRate, frequency);
        const float alpha = std::sin (omega) / (q * 2);
        const float c2 = -2 * std::cos (omega);
        const float alphaTimesA = alpha * A;
        const float alphaOverA = alpha / A;
        return { 1 + alphaTimesA, c2, 1 - alphaTimesA, 1 + alphaOverA, c2, 1 - alphaOverA };
    }
} // namespace

float qForSwitch (float rawSwitchValue) noexcept
{
    return static_cast<int> (rawSwitchValue) == 0 ? 3.1f : 0.5f;
}

float bandGainFactor (float gainDb, float scaleFactor) noexcept
{
    const float d = scaleFactor * gainDb;
    return d > -100.0f ? std::pow (10.0f, 0.05f * d) : 0.0f;
}

float limitFrequencyForRate (float frequencyHz, double sampleRate) noexcept
{
    if (sampleRate >= 44100.0)
        return frequencyHz;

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

    return {};
}

double magnitudeDb (const RawCoefficients& c, double frequencyHz, double sampleRate) noexcept
{
    const auto w = twoPi * frequencyHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const auto num = (double) c[0] + (double) c[1] * z1 + (double) c[2] * z2;
    const auto den = (double) c[3] + (double) c[4] * z1 + (double) c[5] * z2;
    return 20.0 * std::log10 (std::abs (num) / std::abs (den));
}

bool isFinite (const RawCoefficients& coefficients) noexcept
{
    for (auto c : coefficients)
        if (! std::isfinite (c))
            return false;

    return coefficients[3] != 0.0f;
}
} // namespace zerval::dsp
