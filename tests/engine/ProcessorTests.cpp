#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

using zerval::test::setParam;

TEST (Processor, StartsWithDefaultsAndMirrorsInStep)
{
    ZervalAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zerval");
    EXPECT_EQ (juce::String (JucePlugin_Name), processor.getName());
    EXPECT_EQ (processor.getParameters().size(), 23);
    EXPECT_EQ (processor.currentMode.load(), 0);
    EXPECT_EQ ((int) processor.filterEnabled.getValue(), 1);
    EXPECT_EQ ((int) processor.eqEnabled.getValue(), 1);
    EXPECT_EQ (processor.getMasterGainTarget(), 1.0f);
    EXPECT_EQ ((double) processor.showBrowser.getValue(), 0.0);
    EXPECT_EQ (processor.presetNameValue.toString(), "Default");
    EXPECT_EQ (processor.meterLevel.load(), 0.0f);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    // The tail covers the console responses and a resonant high-pass ringing out.
    EXPECT_GE (processor.getTailLengthSeconds(), 0.15);
    EXPECT_LE (processor.getTailLengthSeconds(), 0.5);
}

TEST (Processor, ListenerMirrorsSwitchesGainAndMode)
{
    struct Case
    {
        const char* id;
        float value;
        std::function<double (ZervalAudioProcessor&)> mirror;
        double expected;
    };

    const Case cases[] = {
        { "dtype", 2.0f, [] (auto& p) { return (double) p.currentMode.load(); }, 2.0 },
        { "dtype", 1.0f, [] (auto& p) { return (double) p.currentMode.load(); }, 1.0 },
        { "button4id", 0.0f, [] (auto& p) { return (double) p.filterEnabled.getValue(); }, 0.0 },
        { "button5id", 0.0f, [] (auto& p) { return (double) p.eqEnabled.getValue(); }, 0.0 },
        { "band10id", -6.0f, [] (auto& p) { return (double) p.getMasterGainTarget(); }, 0.501187 },
        { "band10id", 12.0f, [] (auto& p) { return (double) p.getMasterGainTarget(); }, 3.981072 },
        { "band10id", -72.0f, [] (auto& p) { return (double) p.getMasterGainTarget(); }, 0.000251189 },
    };

    for (auto& c : cases)
    {
        ZervalAudioProcessor processor;
        setParam (processor, c.id, c.value);
        EXPECT_NEAR (c.mirror (processor), c.expected, 1e-5 * std::max (1.0, c.expected))
            << c.id << "=" << c.value;
    }
}

TEST (Processor, FilterEnabledHoldsADouble)
{
    ZervalAudioProcessor processor;
    setParam (processor, "button4id", 0.0f);
    EXPECT_TRUE (processor.filterEnabled.getValue().isDouble());
    setParam (processor, "button4id", 1.0f);
    EXPECT_EQ ((double) processor.filterEnabled.getValue(), 1.0);
}
