#pragma once

#include "dsp/EngineSettings.h"

namespace zerval::dsp
{
/** The 24 control values as the parameters hold them: frequencies in Hz, gains in dB, the scale
    as an offset from 1, switches as 0 or 1, the mode as 0 (classic), 1 (digital) or 2 (console)
    and the oversampling as 0 (off), 1 (2x) or 2 (4x). The defaults are the parameters' defaults. */
struct ControlValues
{
    float lowPassFreq = 22000.0f, highPassFreq = 50.0f;
    float lowShelfFreq = 500.0f, band1Freq = 500.0f, band2Freq = 500.0f, band3Freq = 800.0f,
          highShelfFreq = 800.0f;
    float lowShelfGain = 0.0f, band1Gain = 0.0f, band2Gain = 0.0f, band3Gain = 0.0f, highShelfGain = 0.0f;
    float scaleGain = 0.0f, masterGain = 0.0f;
    float filterQ = 1.0f, lowShelfQ = 1.0f, band1Q = 1.0f, band2Q = 1.0f, band3Q = 1.0f, highShelfQ = 1.0f;
    float filterSection = 1.0f, eqSection = 1.0f, mode = 0.0f;
    float oversampling = 0.0f;

    /** Bit for bit: any change of a stored value counts, even one that maps to the same settings. */
    bool operator== (const ControlValues& other) const noexcept;
    bool operator!= (const ControlValues& other) const noexcept { return ! (*this == other); }
};

/** The high-pass is in the path above this frequency, the low-pass below this one (both only
    while the FLTR switch is on). */
inline constexpr float highPassActiveAboveHz = 51.0f;
inline constexpr float lowPassActiveBelowHz = 21700.0f;

/** What the engine runs for a set of control values at a sample rate: each band's design (the
    frequency limited for low rates, Q from its switch, gain times 1 + scale), which stages are in
    the path, the mode (limited to the three there are), the oversampling factor (1, 2 or 4) and
    the master gain, linear (0 at −100 dB and below). */
EngineSettings settingsFor (const ControlValues& values, double sampleRate) noexcept;
} // namespace zerval::dsp
