/*
 * Runs the whole processor on noise, sines, impulses and constant signals, and checks what comes
 * out of the complete chain. Most tests build a processor with a set of parameters, render an
 * input in blocks and compare the result with the input, with a second processor or with a
 * calculated level. For the digital mode the yardstick is a cascade written out here in double
 * precision. Filters, ramps and the meter carry state from one render to the next, so tests of the
 * transitions and the decay reuse one processor, while comparisons start from fresh ones.
 */
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

using namespace zerval::test;

namespace
{
constexpr double rate = 48000.0;

/** The straightforward cascade the digital mode must equal: high-pass, five bands, low-pass, gain,
    from JUCE's double-precision designs, run in double precision. */
juce::AudioBuffer<float> plainCascade (const juce::AudioBuffer<float>& input, float gainDb)
{
    using C = juce::dsp::IIR::Coefficients<double>;
    // Turns decibels into a linear amplitude factor, so 6 dB becomes about 1.995.
    const auto g = [] (float db) { return (double) std::pow (10.0f, 0.05f * db); };
    // The frequencies, Qs and gains repeat those in cascadeSettings; a change to either list needs
    // the same change in the other.
    const C::Ptr designs[] = { C::makeHighPass (rate, 120.0f, 0.5f),
        C::makeLowShelf (rate, 200.0f, 3.1f, g (6)), C::makePeakFilter (rate, 400.0f, 0.5f, g (-8)),
        C::makePeakFilter (rate, 3000.0f, 3.1f, g (10)), C::makePeakFilter (rate, 7000.0f, 0.5f, g (-3)),
        C::makeHighShelf (rate, 9000.0f, 0.5f, g (4)), C::makeLowPass (rate, 15000.0f, 0.5f) };

    juce::AudioBuffer<float> out (input);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        std::vector<double> x (out.getReadPointer (ch), out.getReadPointer (ch) + out.getNumSamples());

        for (auto& design : designs)
        {
            // JUCE stores the coefficients divided by a0, as b0, b1, b2, a1, a2, so indices 3 and
            // 4 are the feedback terms and are subtracted.
            const auto* c = design->getRawCoefficients();
            // The whole channel passes through one filter before the next begins, so two state
            // variables, cleared for each filter and channel, are enough. The result equals a
            // sample-by-sample cascade because no later filter feeds back into an earlier one.
            double s1 = 0, s2 = 0;
            for (auto& v : x)
            {
                const double y = c[0] * v + s1;
                // This is the transposed direct form II. The first state must be updated before
                // the second, since it needs the second's value from the previous sample.
                s1 = c[1] * v - c[3] * y + s2;
                s2 = c[2] * v - c[4] * y;
                v = y;
            }
        }

        for (int i = 0; i < out.getNumSamples(); ++i)
            out.setSample (ch, i, (float) (x[(size_t) i] * juce::Decibels::decibelsToGain ((double) gainDb)));
    }

    return out;
}

// The two buttons at 0 select the resonant Q of 3.1 for the low shelf and the 3 kHz peak. The
// master gain of −3 dB is the value the test hands to plainCascade separately.
const ParamSettings cascadeSettings = { { "band7id", 120.0f }, { "band2id", 200.0f }, { "button2id", 0.0f },
    { "band8id", 6.0f }, { "band3id", 400.0f }, { "band9id", -8.0f }, { "band4id", 3000.0f },
    { "button6id", 0.0f }, { "band12id", 10.0f }, { "band15d", 7000.0f }, { "band13id", -3.0f },
    { "band6id", 9000.0f }, { "band14id", 4.0f }, { "band1id", 15000.0f }, { "band10id", -3.0f },
    { "dtype", 1.0f } };
} // namespace

TEST (Chain, DigitalModeEqualsThePlainCascade)
{
    auto processor = makeProcessor (rate, 512, 2, cascadeSettings);
    const auto in = noise (48000, 2, 0.5f);
    const auto out = render (*processor, in, 512);
    EXPECT_LT (maxAbsDifference (out, plainCascade (in, -3.0f)), 1e-6f);
}

TEST (Chain, SaturatedModesSoftenABandAndZeroDbChangesNothing)
{
    struct Case
    {
        float mode, gainDb;
        double expectedDb, tolerance;
    };
    // In mode 0 the band's contribution is shaped and added to the signal, and quiet signals pass
    // the curve with a slope of 0.5445. At +12 dB the factor is 3.981, so the output is 1 + 0.5445
    // × 2.981 = 2.623 times the input. At −12 dB it is 1 − 0.5445 × 0.749 = 0.592, about −4.5 dB.
    // Mode 1 has no curve and gives the full 12 dB either way.
    const Case cases[] = {
        { 0, 12, 20.0 * std::log10 (1.0 + 0.5445 * (std::pow (10.0, 0.6) - 1.0)), 0.1 }, // ≈ +8.4 dB
        { 0, -12, -4.5, 0.15 },
        { 1, 12, 12.0, 0.05 },
        { 1, -12, -12.0, 0.05 },
        { 0, 0, 0.0, 1e-4 },
        { 1, 0, 0.0, 1e-4 },
    };

    for (auto& c : cases)
        EXPECT_NEAR (measuredGainDb (1000.0, rate,
                         { { "band4id", 1000.0f }, { "band12id", c.gainDb }, { "dtype", c.mode } }),
            c.expectedDb, c.tolerance)
            << "mode " << c.mode << ", " << c.gainDb << " dB";
}

TEST (Chain, ABandNeverMovesTheSignalFurtherThanTheCurveAllows)
{
    // A single +12 dB band with everything else flat: |out − in| is the shaped contribution.
    auto processor =
        makeProcessor (rate, 512, 2, { { "band3id", 300.0f }, { "band9id", 12.0f }, { "button3id", 0.0f } });
    // Full-scale noise drives the curve towards its ceiling, which a quiet input would never
    // approach.
    const auto in = noise (24000, 2, 1.0f);
    const auto out = render (*processor, in, 512);
    // The limit lies just above tanh (16/17) / 1.1559692, about 0.63649, the most the curve can
    // return at a drive of 1.
    EXPECT_LE (maxAbsDifference (in, out), 0.6365f);
    EXPECT_GT (maxAbsDifference (in, out), 0.1f); // the band is really working
}

TEST (Chain, SectionSwitchesAndInactiveCutoffsSkipTheirFilters)
{
    struct Case
    {
        const char* what;
        ParamSettings settings;
        bool changesSignal;
    };
    // Both thresholds are exclusive: a low-pass at exactly 21700 Hz and a high-pass at exactly 51
    // Hz are skipped. The cases step just over each one, and the switch cases use settings that
    // would be plainly audible if the section still ran.
    const Case cases[] = {
        { "defaults", {}, false },
        { "low-pass just below 21700", { { "band1id", 21699.0f } }, true },
        { "low-pass at 21700", { { "band1id", 21700.0f } }, false },
        { "high-pass at 51", { { "band7id", 51.0f } }, false },
        { "high-pass above 51", { { "band7id", 51.5f } }, true },
        { "FLTR off", { { "band1id", 1000.0f }, { "band7id", 300.0f }, { "button4id", 0.0f } }, false },
        { "FLTR on", { { "band1id", 1000.0f }, { "button4id", 1.0f } }, true },
        { "EQ off", { { "band8id", 12.0f }, { "band14id", -12.0f }, { "button5id", 0.0f } }, false },
        { "EQ on", { { "band14id", -12.0f } }, true },
    };

    for (auto& c : cases)
    {
        for (float mode : { 0.0f, 1.0f })
        {
            auto processor = makeProcessor (rate, 256, 2, c.settings);
            setParam (*processor, "dtype", mode);
            const auto in = noise (4800, 2, 0.5f);
            const float diff = maxAbsDifference (in, render (*processor, in, 256));

            // The two limits are a factor of 100 apart, so a filter that runs by mistake cannot
            // pass for rounding error.
            if (c.changesSignal)
                EXPECT_GT (diff, 1e-3f) << c.what << ", mode " << mode;
            else
                EXPECT_LT (diff, 1e-5f) << c.what << ", mode " << mode;
        }
    }
}

TEST (Chain, MonoAndThreeChannelBuffersShapeAndMeasureOnlyTheFirstTwo)
{
    const ParamSettings boost = { { "band4id", 1000.0f }, { "band12id", 12.0f }, { "dtype", 0.0f } };

    auto mono = makeProcessor (rate, 512, 1, boost);
    // An amplitude of 0.01 keeps the band on the straight part of the curve, where +12 dB comes
    // out as the 8.4 dB calculated for mode 0.
    const auto monoIn = sine (1000.0, rate, 24000, 1, 0.01f);
    EXPECT_NEAR (steadyGainDb (monoIn, render (*mono, monoIn, 512)), 8.4, 0.1);
    EXPECT_GT (mono->getMeterLevel().load(), 0.0f);

    auto three = makeProcessor (rate, 512, 3, boost);
    const auto in = sine (1000.0, rate, 24000, 3, 0.01f);
    const auto out = render (*three, in, 512);
    EXPECT_NEAR (steadyGainDb (in, out, 0), 8.4, 0.1);
    EXPECT_NEAR (steadyGainDb (in, out, 1), 8.4, 0.1);
    EXPECT_NEAR (steadyGainDb (in, out, 2), 12.0, 0.05); // filtered, not shaped

    // A signal on the third channel alone never reaches the meter.
    auto quietMeter = makeProcessor (rate, 512, 3);
    auto third = sine (1000.0, rate, 4800, 3, 0.9f);
    third.clear (0, 0, 4800);
    third.clear (1, 0, 4800);
    render (*quietMeter, third, 512);
    EXPECT_EQ (quietMeter->getMeterLevel().load(), 0.0f);
}

TEST (Chain, MeterFollowsTheOutputPeakAndDecaysWithItsReleaseTime)
{
    auto processor = makeProcessor (rate, 480, 2);
    const auto loud = sine (1000.0, rate, 48000, 2, 1.0f);
    render (*processor, loud, 480);
    // A full-scale peak reads 0.3 because the meter value is 0.3 times the level. A block of 480
    // samples holds ten whole cycles of the tone, so each block contains its peak.
    EXPECT_NEAR (processor->getMeterLevel().load(), 0.3f, 1e-3f);

    // Silence for one release time: the reading falls to 1/e of where it was.
    const float before = processor->getMeterLevel().load();
    juce::AudioBuffer<float> silence (2, (int) (zerval::dsp::LevelFollower::releaseSeconds * rate));
    silence.clear();
    render (*processor, silence, 480);
    EXPECT_NEAR (processor->getMeterLevel().load() / before, std::exp (-1.0f), 0.01f);

    // The meter reads after the master gain.
    auto quieter = makeProcessor (rate, 480, 2, { { "band10id", -6.0f } });
    render (*quieter, loud, 480);
    // The factor 0.501187 is −6 dB as a linear gain.
    EXPECT_NEAR (quieter->getMeterLevel().load(), 0.3f * 0.501187f, 1e-3f);
}

TEST (Chain, MasterGainRampsLinearlyOverPointTwoSeconds)
{
    auto processor = makeProcessor (rate, 512, 2);
    juce::AudioBuffer<float> ones (2, 512 * 24);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, ones.getNumSamples());

    render (*processor, ones, 512); // running: from now on gain changes ramp
    setParam (*processor, "band10id", -6.0f);
    const float target = juce::Decibels::decibelsToGain (-6.0f);
    // The ramp takes 0.2 s × 48000 = 9600 steps and moves before the first sample is scaled, so
    // sample i has had i + 1 steps. Sample 4799 is therefore exactly halfway, at about 0.751, and
    // sample 9599 is the first on target.
    const auto out = render (*processor, ones, 512);

    // Linear within the drift of a float accumulator, and on target after exactly 9600 steps.
    for (int i : { 0, 1, 100, 4799, 9000, 9598 })
        EXPECT_NEAR (out.getSample (0, i), 1.0f + (target - 1.0f) * (float) (i + 1) / 9600.0f, 3e-4f) << i;

    // The second channel must follow the same ramp and not run ahead of it: at sample 9500 there
    // are 99 steps left, which is about 0.005 above the target.
    EXPECT_GT (out.getSample (1, 9500), target + 0.004f);
    for (int i : { 9599, 9600, 12000 })
        EXPECT_FLOAT_EQ (out.getSample (1, i), target) << i;
}

TEST (Chain, GainSetBeforePreparingAppliesAtOnce)
{
    auto processor = makeProcessor (rate, 512, 2, { { "band10id", -6.0f } });
    const auto in = sine (1000.0, rate, 512, 2, 0.5f);
    const auto out = render (*processor, in, 512);
    // Sample 10 tells the two cases apart: a ramp starting here would have moved only 11 of 9600
    // steps and left the gain near 1.
    EXPECT_NEAR (out.getSample (0, 10), in.getSample (0, 10) * 0.501187f, 1e-6f);
}

TEST (Chain, ConsoleModeIsConvolvedFromTheFirstSampleAndRepeatable)
{
    const ParamSettings console = { { "dtype", 2.0f }, { "band9id", 6.0f } };
    // Two separate processors with equal settings must agree to the bit, which could fail if
    // either one started rendering before its response was in place.
    auto first = makeProcessor (44100.0, 512, 2, console);
    auto second = makeProcessor (44100.0, 512, 2, console);

    juce::AudioBuffer<float> impulse (2, 4096);
    impulse.clear();
    impulse.setSample (0, 0, 0.1f);
    impulse.setSample (1, 0, 0.1f);

    const auto a = render (*first, impulse, 512);
    const auto b = render (*second, impulse, 512);
    EXPECT_EQ (maxAbsDifference (a, b), 0.0f);

    // An impulse comes out as a response hundreds of samples long, not a passed-through click.
    int lastAudible = 0;
    // The threshold is 100 dB below the impulse of 0.1, low enough to follow the tail of the
    // response.
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (std::abs (a.getSample (0, i)) > 1e-6f)
            lastAudible = i;

    // Output at the very first sample shows that the convolution adds no delay.
    EXPECT_GT (std::abs (a.getSample (0, 0)), 0.0f);
    EXPECT_GT (lastAudible, 200);
    EXPECT_TRUE (allFinite (a));
}

TEST (Chain, ModeChangeTakesEffectAtTheNextBlock)
{
    // The reference keeps its original mode throughout. The first blocks must be identical, so
    // that a difference in the second can come from nothing but the mode change.
    auto processor = makeProcessor (rate, 256, 2, { { "band12id", 12.0f }, { "band4id", 1000.0f } });
    auto reference = makeProcessor (rate, 256, 2, { { "band12id", 12.0f }, { "band4id", 1000.0f } });
    const auto in = noise (512, 2, 0.5f);
    juce::AudioBuffer<float> a (in), b (in);
    // These buffers are views into the two halves of one signal, so processing them overwrites it
    // in place.
    juce::AudioBuffer<float> a1 (a.getArrayOfWritePointers(), 2, 0, 256),
        a2 (a.getArrayOfWritePointers(), 2, 256, 256);
    juce::AudioBuffer<float> b1 (b.getArrayOfWritePointers(), 2, 0, 256),
        b2 (b.getArrayOfWritePointers(), 2, 256, 256);
    juce::MidiBuffer midi;

    processor->processBlock (a1, midi);
    reference->processBlock (b1, midi);
    EXPECT_EQ (maxAbsDifference (a1, b1), 0.0f);

    setParam (*processor, "dtype", 1.0f);
    processor->processBlock (a2, midi);
    reference->processBlock (b2, midi);
    EXPECT_GT (maxAbsDifference (a2, b2), 1e-3f);
}

TEST (Chain, OutputIsTheSameWhateverTheBlockSize)
{
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        const ParamSettings settings = { { "dtype", mode }, { "band1id", 8000.0f }, { "band7id", 200.0f },
            { "band9id", 9.0f }, { "band14id", -6.0f }, { "band10id", -2.0f } };
        const auto in = noise (4096, 2, 0.8f);
        auto reference = makeProcessor (rate, 512, 2, settings);
        const auto expected = render (*reference, in, 512);

        // The sizes include single samples and 17, which does not divide the 4096 samples, so
        // block boundaries fall at different points from those of the reference.
        for (int blockSize : { 1, 17, 64 })
        {
            auto processor = makeProcessor (rate, blockSize, 2, settings);
            // Mode 2, the convolved one, is allowed a hundred times the difference of the other
            // modes.
            EXPECT_LT (maxAbsDifference (render (*processor, in, blockSize), expected),
                mode == 2 ? 1e-4f : 1e-6f)
                << "mode " << mode << ", blocks of " << blockSize;
        }
    }
}

TEST (Chain, ExtremeSettingsAtAnyRateStayFinite)
{
    const ParamSettings extreme = { { "band1id", 650.0f }, { "band7id", 450.0f }, { "band11id", 2.0f },
        { "band8id", 12.0f }, { "band9id", 12.0f }, { "band12id", 12.0f }, { "band13id", 12.0f },
        { "band14id", 12.0f }, { "band10id", 12.0f }, { "button1id", 0.0f }, { "button2id", 0.0f },
        { "button3id", 0.0f }, { "button6id", 0.0f }, { "button7id", 0.0f }, { "button8id", 0.0f } };

    // At 8 kHz the Nyquist frequency is 4 kHz, well below the upper end of several bands'
    // frequency ranges, while 192 kHz puts the low filters at a tiny fraction of the rate.
    for (double sampleRate : { 8000.0, 32000.0, 44100.0, 192000.0 })
        for (float mode : { 0.0f, 1.0f, 2.0f })
        {
            auto processor = makeProcessor (sampleRate, 100, 2, extreme);
            setParam (*processor, "dtype", mode);
            auto out = render (*processor, noise (8000, 2, 1.0f), 100);
            juce::AudioBuffer<float> silence (2, 1000);
            silence.clear();
            EXPECT_TRUE (allFinite (out)) << sampleRate << " Hz, mode " << mode;
            // Silence goes through the same processor, so whatever the loud noise left in the
            // filters must ring out without growing beyond the range of a float.
            EXPECT_TRUE (allFinite (render (*processor, silence, 100)));
            EXPECT_TRUE (std::isfinite (processor->getMeterLevel().load()));
        }
}
