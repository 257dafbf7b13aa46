/*
 * Checks how a host sees the plug-in's parameters: their number, names and steps, and the
 * conversion between values and text. Each test runs once per format on a new instance and goes
 * through the parameter table or a list of cases. Parameters are looked up by ID in the table and
 * then by name in the hosted instance. Expected values pass through hostNormalised(), because the
 * two formats normalise the same value differently.
 */
#include "HostTest.h"

#include "params/ParameterTable.h"

using namespace zerval::host;

namespace
{
class Parameters
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};

// Goes from ID to table entry to the hosted parameter of the same name. The ID has to be in the
// table, and the reference is good only as long as the plug-in instance.
juce::AudioProcessorParameter& hosted (juce::AudioPluginInstance& plugin, const char* id)
{
    auto* param = parameterNamed (plugin, zerval::findParameter (id)->name);
    jassert (param != nullptr);
    return *param;
}

// Only an integer parameter that ends at 1 counts as a switch; an integer with a higher maximum,
// such as the mode with its values 0, 1 and 2, does not.
bool isSwitch (const zerval::ParameterInfo& info)
{
    return info.kind == zerval::ParameterKind::integer && info.maximum == 1.0f;
}
} // namespace

TEST_P (Parameters, TwentyFourOfOursAndTheHostsBypass)
{
    tableCell ("parameters: 24 and the host's bypass (VST3: and the program list)", GetParam());
    load (GetParam());
    // A failed ASSERT inside load() returns from load() alone, so without this check the test
    // would go on with a null plugin.
    ASSERT_FALSE (HasFatalFailure());

    // JUCE's VST3 wrapper adds the program change parameter of the host's preset list.
    const auto& params = plugin->getParameters();
    // VST3 has 24 + bypass + program change = 26, LV2 has 24 + bypass = 25.
    EXPECT_EQ (params.size(), GetParam() == Format::vst3 ? 26 : 25);

    if (GetParam() == Format::vst3)
    {
        EXPECT_NE (parameterNamed (*plugin, "Program"), nullptr);
    }

    for (auto& info : zerval::parameterTable())
        EXPECT_NE (parameterNamed (*plugin, info.name), nullptr) << info.name;

    if (auto* bypass = plugin->getBypassParameter())
        tableNote ("25th: \"" + bypass->getName (64) + "\"");
    else
        ADD_FAILURE() << "no bypass parameter";
}

TEST_P (Parameters, SwitchesAndModeAreSteppedTheFrequenciesAndGainsContinuous)
{
    tableCell ("parameters: steps (switch 2, mode 3, others continuous)", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    for (auto& info : zerval::parameterTable())
    {
        SCOPED_TRACE (info.id);
        const auto& param = hosted (*plugin, info.id);

        // Continuous parameters are done after this one check; the step counts below apply to
        // integers only.
        if (info.kind != zerval::ParameterKind::integer)
        {
            EXPECT_FALSE (param.isDiscrete());
            continue;
        }

        EXPECT_TRUE (param.isDiscrete());
        EXPECT_EQ (param.getNumSteps(), isSwitch (info) ? 2 : 3);

        // VST3 has no boolean flag; two steps are how its hosts know a switch.
        if (GetParam() == Format::lv2)
        {
            EXPECT_EQ (param.isBoolean(), isSwitch (info));
        }
    }
}

TEST_P (Parameters, ValuesReadWithUnitsAndNames)
{
    tableCell ("parameters: texts (\"1.20 kHz\", \"-4.0 dB\", \"On\", \"Console\")", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };

    // Values are in the parameters' own units. The rows cover the change from Hz to kHz, the sign
    // shown on gains above zero but not on zero itself, and every label of the switches and the
    // mode.
    const Case cases[] = {
        { "band3id", 350.0f, "350 Hz" },
        { "band4id", 1200.0f, "1.20 kHz" },
        { "band1id", 12000.0f, "12.0 kHz" },
        { "band8id", -4.0f, "-4.0 dB" },
        { "band14id", 3.5f, "+3.5 dB" },
        { "band10id", -72.0f, "-72.0 dB" },
        { "band10id", 0.0f, "0.0 dB" },
        { "band11id", 0.5f, "+0.50" },
        { "button1id", 0.0f, "Off" },
        { "button4id", 1.0f, "On" },
        { "dtype", 0.0f, "Classic" },
        { "dtype", 1.0f, "Digital" },
        { "dtype", 2.0f, "Console" },
    };

    for (auto& c : cases)
    {
        const auto& param = hosted (*plugin, c.id);

        // An LV2 host has no text of the plug-in's own but the labels of stepped parameters.
        if (GetParam() == Format::lv2 && ! param.isDiscrete())
            continue;

        // getText() formats the value it is given and leaves the parameter as it is, so the rows
        // do not affect each other. For 1200 in band4id, the value is normalised for the format
        // first and the text has to read "1.20 kHz" again.
        EXPECT_EQ (param.getText (hostNormalised (GetParam(), c.id, c.value), 64), c.text)
            << c.id << " at " << c.value;
    }
}

TEST_P (Parameters, TypedTextSetsTheValue)
{
    tableCell ("parameters: typed text (\"Console\", \"1.2 kHz\", \"Off\")", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    struct Case
    {
        const char* id;
        const char* text;
        float value;
        bool lv2; // an LV2 host reads the labels of the mode's menu, exactly as written, and a
            // switch (a toggle) as a number
    };

    // The last column picks the four rows that LV2 runs too; VST3 runs all twelve. The literal
    // with the UTF-8 minus sign is in two pieces because a hex escape takes in every hex digit
    // after it: joined up, \x92 would swallow the 4.
    const Case cases[] = {
        { "dtype", "Console", 2.0f, true }, { "dtype", "Digital", 1.0f, true },
        { "dtype", "classic", 0.0f, false }, { "button5id", "Off", 0.0f, false },
        { "button5id", "On", 1.0f, false }, { "button5id", "0", 0.0f, true },
        { "button5id", "1", 1.0f, true }, { "band4id", "1.2 kHz", 1200.0f, false },
        { "band4id", "2500", 2500.0f, false }, { "band8id", "-4 dB", -4.0f, false },
        { "band8id",
            "\xe2\x88\x92"
            "4.5",
            -4.5f, false },
        { "band8id", "loud", 0.0f, false }, // unreadable: stays where it is
    };

    for (auto& c : cases)
    {
        if (GetParam() == Format::lv2 && ! c.lv2)
            continue;

        const auto& param = hosted (*plugin, c.id);
        // getValueForText() returns a normalised value without setting it, so both sides are
        // compared on the host's 0 to 1 scale and the tolerance is in that unit too.
        EXPECT_NEAR (param.getValueForText (juce::CharPointer_UTF8 (c.text)),
            hostNormalised (GetParam(), c.id, c.value), 1.0e-4f)
            << c.id << " \"" << c.text << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P (Hosting, Parameters, testing::ValuesIn (allFormats), formatTestName);
