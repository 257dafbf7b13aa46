#include "dsp/FilterDesign.h"

#include <cmath>
#include <complex>

namespace zerval::dsp
{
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

    return juce::jmin (frequencyHz, static_cast<float> (0.45 * sampleRate));
}

RawCoefficients designBand (const BandSettings& s) noexcept
{
    using Recipes = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto rate = s.sampleRate;

    switch (s.shape)
    {
        case FilterShape::lowPass: return Recipes::makeLowPass (rate, s.frequencyHz, s.q);
        case FilterShape::highPass: return Recipes::makeHighPass (rate, s.frequencyHz, s.q);
        case FilterShape::lowShelf: return Recipes::makeLowShelf (rate, s.frequencyHz, s.q, s.gainFactor);
        case FilterShape::peak: return Recipes::makePeakFilter (rate, s.frequencyHz, s.q, s.gainFactor);
        case FilterShape::highShelf: return Recipes::makeHighShelf (rate, s.frequencyHz, s.q, s.gainFactor);
    }

    return {};
}

double magnitudeDb (const RawCoefficients& c, double frequencyHz, double sampleRate) noexcept
{
    const auto w = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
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
