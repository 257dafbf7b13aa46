/*
 * Follows parameter values from the processor into the engine. ControlReader reads the value tree
 * state, dsp::settingsFor turns that into engine settings for a sample rate, and the engine
 * derives filter coefficients from them. One test compares settings before and after a single
 * change; another compares the coefficients of processors that reached the same parameters by
 * different routes. Coefficients are compared after rendering, since changes reach the engine
 * while it processes audio.
 */
#include "dsp/ControlMapping.h"
#include "helpers/EngineFixture.h"
#include "params/ControlReader.h"
#include "params/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zerval::test;
namespace dsp = zerval::dsp;
namespace ids = zerval::ids;

TEST (Processor, DescribesItself)
{
    ZervalAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zerval");
    // The name from the build settings and the one reported at run time must not drift apart.
    EXPECT_EQ (juce::String (JucePlugin_Name), processor.getName());
    EXPECT_EQ (processor.getParameters().size(), 24);
    // Nothing has been processed yet, so the meter rests at zero.
    EXPECT_EQ (processor.getMeterLevel().load(), 0.0f);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    // The tail covers the console responses and a resonant high-pass ringing out.
    EXPECT_GE (processor.getTailLengthSeconds(), 0.15);
    EXPECT_LE (processor.getTailLengthSeconds(), 0.5);
}

TEST (ControlReader, EachParameterReachesItsOwnPartOfTheEngineSettings)
{
    // One parameter moved away from its default changes its own part of the settings and nothing
    // else: a parameter read into the wrong field shows up here.
    enum class Part
    {
        frequency,
        gain,
        q,
        masterGain,
        eq,
        mode
    };

    const struct Case
    {
        const char* id;
        float value;
        int section; // the band that changes, or -1 for the stages and the gain
        Part part;
    } cases[] = {
        { ids::lowPassFreq, 8000.0f, dsp::lowPassSection, Part::frequency },
        { ids::highPassFreq, 300.0f, dsp::highPassSection, Part::frequency },
        { ids::lowShelfFreq, 100.0f, dsp::lowShelfSection, Part::frequency },
        { ids::band1Freq, 200.0f, dsp::peak1Section, Part::frequency },
        { ids::band2Freq, 3000.0f, dsp::peak2Section, Part::frequency },
        { ids::band3Freq, 9000.0f, dsp::peak3Section, Part::frequency },
        { ids::highShelfFreq, 12000.0f, dsp::highShelfSection, Part::frequency },
        { ids::lowShelfGain, 6.0f, dsp::lowShelfSection, Part::gain },
        { ids::band1Gain, -6.0f, dsp::peak1Section, Part::gain },
        { ids::band2Gain, 3.0f, dsp::peak2Section, Part::gain },
        { ids::band3Gain, -3.0f, dsp::peak3Section, Part::gain },
        { ids::highShelfGain, 9.0f, dsp::highShelfSection, Part::gain },
        { ids::lowShelfQ, 0.0f, dsp::lowShelfSection, Part::q },
        { ids::band1Q, 0.0f, dsp::peak1Section, Part::q },
        { ids::band2Q, 0.0f, dsp::peak2Section, Part::q },
        { ids::band3Q, 0.0f, dsp::peak3Section, Part::q },
        { ids::highShelfQ, 0.0f, dsp::highShelfSection, Part::q },
        { ids::masterGain, -6.0f, -1, Part::masterGain },
        { ids::eqSection, 0.0f, -1, Part::eq },
        { ids::mode, 2.0f, -1, Part::mode },
    };

    // Tells whether the settings show the case's value in the one place it belongs.
    const auto holds = [] (const dsp::EngineSettings& s, const Case& c)
    {
        // Decibels to a linear factor: -6 dB gives about 0.501. It is worked out for every case
        // but means something for the two gain parts alone; for 8000 Hz it overflows to infinity,
        // which the frequency branch does not read.
        const auto linear = std::pow (10.0f, c.value / 20.0f);
        // Section -1 becomes 0 to keep the index valid; the parts that use -1 never look at the
        // band.
        const auto& band = s.bands[(size_t) std::max (0, c.section)];

        switch (c.part)
        {
            case Part::frequency: return std::abs (band.frequencyHz - c.value) < 1e-3f * c.value;
            case Part::gain: return std::abs (band.gainFactor - linear) < 1e-5f * linear;
            // 3.1 is the Q with the switch at 0; the switches start at 1.
            case Part::q: return band.q == 3.1f;
            case Part::masterGain: return std::abs (s.masterGain - linear) < 1e-5f * linear;
            case Part::eq: return ! s.topology.eq;
            case Part::mode: return (int) s.topology.mode == (int) c.value;
        }

        return false;
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so that earlier changes do not add up.
        ZervalAudioProcessor processor;
        // The same reader serves before and after the change, so read() has to fetch current
        // values each time.
        const zerval::ControlReader reader (processor.getValueTreeState());
        const auto before = dsp::settingsFor (reader.read(), 48000.0);
        setParam (processor, c.id, c.value);
        const auto after = dsp::settingsFor (reader.read(), 48000.0);

        EXPECT_TRUE (holds (after, c)) << c.id;

        for (int s = 0; s < dsp::numSections; ++s)
        {
            // With section -1 no band is skipped: master gain, EQ switch and mode must leave all
            // of them alone.
            if (s != c.section)
            {
                EXPECT_EQ (after.bands[(size_t) s], before.bands[(size_t) s])
                    << c.id << " changed section " << s;
            }
        }

        // The filters' frequencies also decide whether they are in the path.
        if (c.part == Part::gain || c.part == Part::q)
        {
            // Moving a gain away from 0 dB or switching a Q must not bring a stage in or take one
            // out.
            EXPECT_EQ (after.topology, before.topology) << c.id;
            EXPECT_EQ (after.masterGain, before.masterGain) << c.id;
        }
    }

    // The shared switches: FLTR takes both filters out, the filter Q switch sets both filters' Q.
    ZervalAudioProcessor processor;
    const zerval::ControlReader reader (processor.getValueTreeState());
    // Both filters are moved off their start values so that they are in the path. Without that,
    // finding them gone after FLTR is switched off would prove nothing.
    setParam (processor, ids::lowPassFreq, 8000.0f);
    setParam (processor, ids::highPassFreq, 300.0f);
    setParam (processor, ids::filterQ, 0.0f);
    auto settings = dsp::settingsFor (reader.read(), 48000.0);
    EXPECT_TRUE (settings.topology.lowPass && settings.topology.highPass);
    EXPECT_EQ (settings.bands[dsp::lowPassSection].q, 3.1f);
    EXPECT_EQ (settings.bands[dsp::highPassSection].q, 3.1f);

    setParam (processor, ids::filterSection, 0.0f);
    settings = dsp::settingsFor (reader.read(), 48000.0);
    EXPECT_FALSE (settings.topology.lowPass || settings.topology.highPass);
    // FLTR must leave the EQ stage running.
    EXPECT_TRUE (settings.topology.eq);

    // The scale multiplies every band gain.
    setParam (processor, ids::band1Gain, 6.0f);
    // At -1 the scale cancels the band gain: +6 dB becomes 0 dB, a linear factor of exactly 1. At
    // its start value of 0 the gains pass unchanged, as the cases above rely on.
    setParam (processor, ids::scaleGain, -1.0f);
    EXPECT_EQ (dsp::settingsFor (reader.read(), 48000.0).bands[dsp::peak1Section].gainFactor, 1.0f);
}

TEST (Processor, EveryChangeAndEveryNewRateReachTheEngine)
{
    // A processor that met its settings along the way runs the same designs as one that had them
    // from the start, also after being prepared again at another rate.
    const ParamSettings target = { { "band9id", 6.0f }, { "band4id", 3000.0f }, { "button3id", 0.0f } };
    // The audio itself does not matter, just that blocks run. 12000 samples are a quarter of a
    // second at 48 kHz, time for gliding settings to arrive before the exact comparison.
    const auto silence = sine (1000.0, 48000.0, 48000 / 4, 2, 0.0f);

    const auto expectSameDesigns = [] (ZervalAudioProcessor& a, ZervalAudioProcessor& b, const char* when)
    {
        for (int s = 0; s < dsp::numSections; ++s)
            EXPECT_EQ (a.getEngine().coefficientsInForce (s), b.getEngine().coefficientsInForce (s))
                << when << ", section " << s;
    };

    auto changed = makeProcessor (48000.0, 512);
    // Runs on the defaults first, so the changes meet an engine already at work.
    render (*changed, silence, 512);

    for (auto& [id, value] : target)
    {
        setParam (*changed, id, value);
        // Rendering after each change makes it arrive alone instead of together with the others.
        render (*changed, silence, 512);
    }

    auto fromStart = makeProcessor (48000.0, 512, 2, target);
    render (*fromStart, silence, 512);
    expectSameDesigns (*changed, *fromStart, "at 48 kHz");

    // No parameter changes here, yet coefficients depend on the sample rate, so an engine that
    // redesigned its filters on parameter changes alone would keep the 48 kHz ones and fail.
    changed->prepareToPlay (22050.0, 512);
    render (*changed, silence, 512);
    auto atLowRate = makeProcessor (22050.0, 512, 2, target);
    render (*atLowRate, silence, 512);
    expectSameDesigns (*changed, *atLowRate, "at 22.05 kHz");
}
