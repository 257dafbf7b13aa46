/*
 * Checks how settingsFor turns a set of control values and a sample rate into engine settings: the
 * filters and EQ in the path, the mode, the master gain and the shape, Q, gain and frequency of
 * the bands. The tests start from default-constructed ControlValues, override the fields they are
 * about and compare the result with literal figures, so the defaults of untouched fields are
 * relied on too. They share no state and can run in any order.
 */
#include "dsp/ControlMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zerval::dsp;

namespace
{
// The change is applied to a fresh default set, so a case names only the controls it moves and
// nothing carries over to the next one.
ControlValues with (const std::function<void (ControlValues&)>& change)
{
    ControlValues values;
    change (values);
    return values;
}
} // namespace

TEST (ControlMapping, FiltersJoinThePathPastTheirThresholdsWhileFltrIsOn)
{
    // The thresholds themselves still leave the filters out: 51 Hz and 21700 Hz do nothing, while
    // 0.01 Hz further brings them in. Each filter depends on its own frequency, and FLTR at 0
    // removes both whatever the frequencies are.
    const struct
    {
        float highPassHz, lowPassHz, fltr;
        bool highPass, lowPass;
    } cases[] = {
        { 50.0f, 22000.0f, 1.0f, false, false }, // the defaults: both filters out of the path
        { 51.0f, 21700.0f, 1.0f, false, false },
        { 51.01f, 21699.99f, 1.0f, true, true },
        { 450.0f, 650.0f, 1.0f, true, true },
        { 450.0f, 650.0f, 0.0f, false, false },
        { 450.0f, 22000.0f, 1.0f, true, false },
        { 50.0f, 650.0f, 1.0f, false, true },
    };

    for (const auto& c : cases)
    {
        const auto s = settingsFor (with (
                                        [&] (auto& v)
                                        {
                                            v.highPassFreq = c.highPassHz;
                                            v.lowPassFreq = c.lowPassHz;
                                            v.filterSection = c.fltr;
                                        }),
            48000.0);
        EXPECT_EQ (s.topology.highPass, c.highPass) << c.highPassHz << " Hz, FLTR " << c.fltr;
        EXPECT_EQ (s.topology.lowPass, c.lowPass) << c.lowPassHz << " Hz, FLTR " << c.fltr;
        // FLTR must not touch the EQ, which has a switch of its own.
        EXPECT_TRUE (s.topology.eq);
    }

    EXPECT_FALSE (settingsFor (with ([] (auto& v) { v.eqSection = 0.0f; }), 48000.0).topology.eq);
}

TEST (ControlMapping, ModeIsLimitedToTheThreeThereAre)
{
    // A fraction is cut off, not rounded, so 1.9 is still digital. Values outside the range go to
    // the nearest end: 5 gives console, −1 gives classic.
    const struct
    {
        float value;
        Mode mode;
    } cases[] = {
        { 0.0f, Mode::classic },
        { 1.0f, Mode::digital },
        { 1.9f, Mode::digital },
        { 2.0f, Mode::console },
        { 5.0f, Mode::console },
        { -1.0f, Mode::classic },
    };

    for (const auto& c : cases)
        EXPECT_EQ (settingsFor (with ([&] (auto& v) { v.mode = c.value; }), 48000.0).topology.mode, c.mode)
            << c.value;
}

TEST (ControlMapping, MasterGainIsLinearAndSilentFromMinus100Decibels)
{
    const struct
    {
        float decibels, gain;
    } cases[] = {
        { 0.0f, 1.0f },
        { -6.0f, 0.501187f },
        { 12.0f, 3.981072f },
        { -72.0f, 0.000251189f },
        { -99.9f, 1.011579e-5f },
        { -100.0f, 0.0f },
        { -120.0f, 0.0f },
    };

    // The tolerance is relative to the expected gain and so is zero for the silent cases: −100 dB
    // must give exactly 0, where 10^(dB/20) alone would give 1e-5.
    for (const auto& c : cases)
        EXPECT_NEAR (settingsFor (with ([&] (auto& v) { v.masterGain = c.decibels; }), 48000.0).masterGain,
            c.gain, 1e-5f * c.gain)
            << c.decibels << " dB";
}

TEST (ControlMapping, BandsTakeShapeQGainTimesScaleAndTheRate)
{
    ControlValues v;
    v.lowShelfGain = 6.0f;
    v.band1Gain = -12.0f;
    v.band2Gain = 3.0f;
    v.scaleGain = 1.0f; // gains count twice
    v.band2Q = 0.0f;
    v.filterQ = 0.0f;

    const auto s = settingsFor (v, 96000.0);

    // The decibels are multiplied by 1 + scale before conversion: 6 dB becomes 12 dB, a factor of
    // 3.981, and −12 dB becomes −24 dB, 0.0631. A Q switch at 0 gives 3.1, and those left at their
    // default give 0.5. The one filterQ serves both the high-pass and the low-pass.
    const struct
    {
        int section;
        FilterShape shape;
        float q, gainFactor;
    } expected[] = {
        { highPassSection, FilterShape::highPass, 3.1f, 1.0f },
        { lowShelfSection, FilterShape::lowShelf, 0.5f, 3.981072f },
        { peak1Section, FilterShape::peak, 0.5f, 0.0630957f },
        { peak2Section, FilterShape::peak, 3.1f, 1.995262f },
        { peak3Section, FilterShape::peak, 0.5f, 1.0f },
        { highShelfSection, FilterShape::highShelf, 0.5f, 1.0f },
        { lowPassSection, FilterShape::lowPass, 3.1f, 1.0f },
    };

    for (const auto& e : expected)
    {
        const auto& band = s.bands[(size_t) e.section];
        EXPECT_EQ (band.shape, e.shape) << e.section;
        EXPECT_EQ (band.q, e.q) << e.section;
        EXPECT_NEAR (band.gainFactor, e.gainFactor, 1e-5f * e.gainFactor) << e.section;
        EXPECT_EQ (band.sampleRate, 96000.0) << e.section;
    }

    // A scale of −1 flattens every band.
    v.scaleGain = -1.0f;
    for (const auto& band : settingsFor (v, 96000.0).bands)
        EXPECT_EQ (band.gainFactor, 1.0f);
}

TEST (ControlMapping, FrequenciesAreLimitedBelow44100Hz)
{
    ControlValues v;
    v.lowPassFreq = 20000.0f;
    v.band3Freq = 9000.0f;
    v.lowShelfFreq = 100.0f;

    // The limit is 0.45 of the rate: 9922.5 Hz at 22050, and 3600 Hz at 8000, which catches band 3
    // as well. At 44100 that fraction would be 19845 Hz, yet 20000 must pass unchanged, so the
    // limit holds only for lower rates.
    const struct
    {
        double rate;
        float lowPass, band3, lowShelf;
    } cases[] = {
        { 44100.0, 20000.0f, 9000.0f, 100.0f },
        { 22050.0, 9922.5f, 9000.0f, 100.0f },
        { 8000.0, 3600.0f, 3600.0f, 100.0f },
    };

    for (const auto& c : cases)
    {
        const auto s = settingsFor (v, c.rate);
        EXPECT_EQ (s.bands[lowPassSection].frequencyHz, c.lowPass) << c.rate;
        EXPECT_EQ (s.bands[peak3Section].frequencyHz, c.band3) << c.rate;
        EXPECT_EQ (s.bands[lowShelfSection].frequencyHz, c.lowShelf) << c.rate;
    }
}
