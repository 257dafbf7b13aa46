#pragma once

#include <array>

namespace zerval::dsp
{
enum class FilterShape
{
    lowPass,
    highPass,
    lowShelf,
    peak,
    highShelf
};

/** What one band's design depends on. Two equal settings give identical coefficients. */
struct BandSettings
{
    FilterShape shape = FilterShape::peak;
    float frequencyHz = 1000.0f;
    float q = 0.5f;
    float gainFactor = 1.0f; // linear; ignored by the low-pass and high-pass
    double sampleRate = 0.0;

    bool operator== (const BandSettings& other) const noexcept
    {
        return shape == other.shape && frequencyHz == other.frequencyHz && q == other.q
               && gainFactor == other.gainFactor && sampleRate == other.sampleRate;
    }

    bool operator!= (const BandSettings& other) const noexcept { return ! (*this == other); }
};

/** Raw (b0, b1, b2, a0, a1, a2) coefficients, before normalisation. */
using RawCoefficients = std::array<double, 6>;

/** Q of a band's switch: the raw value truncated; 0 is the narrow, resonant 3.1, otherwise 0.5. */
float qForSwitch (float rawSwitchValue) noexcept;

/** Linear gain of a band: 10^(0.05 × scale × dB), or 0 at −100 dB and below. */
float bandGainFactor (float gainDb, float scaleFactor) noexcept;

/** Rates from 44100 Hz up take every frequency as it is; lower rates limit it to 0.45 × the
        rate, so that a design never reaches the Nyquist frequency. */
float limitFrequencyForRate (float frequencyHz, double sampleRate) noexcept;

/** Designs a band with the classic bilinear-transform recipes (tangent-warped low- and high-pass,
    and the cookbook shelves and peak), computed in double precision. Allocates nothing. */
RawCoefficients designBand (const BandSettings& settings) noexcept;

/** Magnitude in dB of a biquad designed by designBand, at a frequency. */
double magnitudeDb (const RawCoefficients& coefficients, double frequencyHz, double sampleRate) noexcept;

/** Whether a design is usable at all: every coefficient finite and a0 not zero. */
bool isFinite (const RawCoefficients& coefficients) noexcept;
} // namespace zerval::dsp
