/*
 * Maps the 24 raw control values to the band designs, topology and master gain that the engine
 * runs. The result depends on nothing but the values and the sample rate, so settings can be
 * worked out afresh whenever either changes. Switches, mode and oversampling arrive as floats and
 * are turned into flags and limited integers here.
 */
#include "dsp/ControlMapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace zerval::dsp
{
// The comparison below reads raw bytes: padding between members could make equal values differ.
// Another float member needs the count raised.
static_assert (std::is_trivially_copyable_v<ControlValues> && sizeof (ControlValues) == 24 * sizeof (float),
    "ControlValues is compared as 24 packed floats");

// By bits, 0.0 and -0.0 differ while a NaN equals itself, the reverse of float comparison.
bool ControlValues::operator== (const ControlValues& other) const noexcept
{
    return std::memcmp (this, &other, sizeof (ControlValues)) == 0;
}

namespace
{
    bool isOn (float switchValue) noexcept { return switchValue == 1.0f; }

    float decibelsToGain (float decibels) noexcept
    {
        // -20 dB gives 10^-1 = 0.1. The formula never reaches 0, so the floor is what makes true
        // silence.
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }
} // namespace

EngineSettings settingsFor (const ControlValues& v, double sampleRate) noexcept
{
    const float scale = 1.0f + v.scaleGain;

    const auto band = [sampleRate] (FilterShape shape, float frequencyHz, float qSwitch, float gainFactor)
    {
        return BandSettings { shape, limitFrequencyForRate (frequencyHz, sampleRate), qForSwitch (qSwitch),
            gainFactor, sampleRate };
    };
    const auto gain = [scale] (float gainDb) { return bandGainFactor (gainDb, scale); };

    EngineSettings settings;
    settings.bands[highPassSection] = band (FilterShape::highPass, v.highPassFreq, v.filterQ, 1.0f);
    settings.bands[lowShelfSection] =
        band (FilterShape::lowShelf, v.lowShelfFreq, v.lowShelfQ, gain (v.lowShelfGain));
    settings.bands[peak1Section] = band (FilterShape::peak, v.band1Freq, v.band1Q, gain (v.band1Gain));
    settings.bands[peak2Section] = band (FilterShape::peak, v.band2Freq, v.band2Q, gain (v.band2Gain));
    settings.bands[peak3Section] = band (FilterShape::peak, v.band3Freq, v.band3Q, gain (v.band3Gain));
    settings.bands[highShelfSection] =
        band (FilterShape::highShelf, v.highShelfFreq, v.highShelfQ, gain (v.highShelfGain));
    settings.bands[lowPassSection] = band (FilterShape::lowPass, v.lowPassFreq, v.filterQ, 1.0f);

    const bool filtersOn = isOn (v.filterSection);
    // The cast drops the fraction before the limits apply: 1.9 becomes 1, and 3 becomes 2.
    settings.topology.mode = static_cast<Mode> (std::clamp (static_cast<int> (v.mode), 0, 2));
    // The defaults, 50 Hz and 22000 Hz, leave both pass filters out even with the switch on. These
    // tests read the control's own frequency, not the one limited for the rate.
    settings.topology.highPass = filtersOn && v.highPassFreq > highPassActiveAboveHz;
    settings.topology.eq = isOn (v.eqSection);
    settings.topology.lowPass = filtersOn && v.lowPassFreq < lowPassActiveBelowHz;
    settings.topology.oversampling = 1 << std::clamp (static_cast<int> (v.oversampling), 0, 2);
    settings.masterGain = decibelsToGain (v.masterGain);
    return settings;
}
} // namespace zerval::dsp
