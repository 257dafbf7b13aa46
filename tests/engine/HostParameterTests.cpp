/*
 * Checks the text and step information hosts get from the parameters, and the states the processor
 * saves. The HostText tests call zerval::text::format and parse directly on tables of literal
 * cases; the HostParameters tests build a ZervalAudioProcessor and go through its JUCE parameters,
 * found by id. Hosts exchange normalised values from 0 to 1, so tests that speak in Hz or dB
 * convert on the way in and out.
 */
#include "helpers/EngineFixture.h"
#include "params/ParameterTable.h"
#include "params/ParameterText.h"

#include <gtest/gtest.h>

using zerval::text::Style;

namespace
{
// A plain juce::String (const char*) expects ASCII, so the bytes of the typographic minus below
// must be marked as UTF-8.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// The id must exist, since the result is dereferenced and jassert checks it in debug builds alone.
// The reference belongs to the processor and ends with it.
juce::RangedAudioParameter& parameter (ZervalAudioProcessor& processor, const char* id)
{
    auto* param = processor.getValueTreeState().getParameter (id);
    jassert (param != nullptr);
    return *param;
}
} // namespace

TEST (HostText, FormatsValuesWithUnitsAndSensiblePrecision)
{
    struct Case
    {
        Style style;
        float value;
        const char* text;
    };

    // From 1 kHz up, three significant digits are kept: 1200 gives 1.20 and 22000 gives 22.0.
    // Decibels take one decimal and factors two, with a plus sign unless the rounded value is
    // zero.
    const Case cases[] = {
        { Style::hertz, 50.0f, "50 Hz" },
        { Style::hertz, 350.0f, "350 Hz" },
        { Style::hertz, 999.4f, "999 Hz" },
        { Style::hertz, 999.6f, "1.00 kHz" }, // rounding carries into kHz
        { Style::hertz, 1200.0f, "1.20 kHz" },
        { Style::hertz, 9994.0f, "9.99 kHz" },
        { Style::hertz, 9996.0f, "10.0 kHz" }, // and into the next decade
        { Style::hertz, 22000.0f, "22.0 kHz" },
        { Style::decibels, -4.0f, "-4.0 dB" },
        { Style::decibels, 3.46f, "+3.5 dB" },
        { Style::decibels, -0.04f, "0.0 dB" }, // no "-0.0"
        { Style::decibels, -72.0f, "-72.0 dB" },
        { Style::factor, 0.5f, "+0.50" },
        { Style::factor, -2.0f, "-2.00" },
        { Style::factor, -0.001f, "0.00" },
        { Style::onOff, 0.0f, "Off" },
        { Style::onOff, 1.0f, "On" },
        { Style::mode, 0.0f, "Classic" },
        { Style::mode, 1.0f, "Digital" },
        { Style::mode, 2.0f, "Console" },
    };

    for (auto& c : cases)
        EXPECT_EQ (zerval::text::format (c.style, c.value), c.text) << c.value;
}

TEST (HostText, ReadsTypedValuesAndRejectsTheRest)
{
    struct Case
    {
        Style style;
        const char* text;
        // nullopt means the text must be refused, which differs from 0.0f: "0" and "off" are valid
        // and read as zero.
        std::optional<float> value;
    };

    // Units are optional and case is ignored, but the whole text has to make sense: "1,2k" and
    // "1.5x" are refused rather than read up to the odd character. The minus sign's bytes stand in
    // a literal of their own because a hex escape takes in every hex digit after it, so the 4
    // would join it.
    const Case cases[] = {
        { Style::hertz, "350 Hz", 350.0f },
        { Style::hertz, "1.2 kHz", 1200.0f },
        { Style::hertz, "1.2k", 1200.0f },
        { Style::hertz, " 800hz ", 800.0f },
        { Style::hertz, "2500", 2500.0f },
        { Style::hertz, "12 KHZ", 12000.0f },
        { Style::hertz, "1,2k", std::nullopt },
        { Style::hertz, "kHz", std::nullopt },
        { Style::hertz, "", std::nullopt },
        { Style::decibels, "-4 dB", -4.0f },
        { Style::decibels,
            "\xe2\x88\x92"
            "4.5 dB",
            -4.5f }, // typographic minus
        { Style::decibels, "+3dB", 3.0f },
        { Style::decibels, "0", 0.0f },
        { Style::decibels, "loud", std::nullopt },
        { Style::factor, "0.5", 0.5f },
        { Style::factor, "-1.25", -1.25f },
        { Style::factor, "1.5x", std::nullopt },
        { Style::onOff, "On", 1.0f },
        { Style::onOff, "off", 0.0f },
        { Style::onOff, "1", 1.0f },
        { Style::onOff, "maybe", std::nullopt },
        { Style::mode, "Console", 2.0f },
        { Style::mode, "digital", 1.0f },
        { Style::mode, " Classic ", 0.0f },
        { Style::mode, "2", 2.0f },
        { Style::mode, "Vintage", std::nullopt },
        { Style::mode, "3", std::nullopt },
    };

    for (auto& c : cases)
        EXPECT_EQ (zerval::text::parse (c.style, utf8 (c.text)), c.value) << c.text;
}

TEST (HostParameters, SwitchesAndModeAreSteppedForHosts)
{
    ZervalAudioProcessor processor;

    for (auto& info : zerval::parameterTable())
    {
        SCOPED_TRACE (info.id);
        const auto& param = parameter (processor, info.id);
        const bool stepped = info.kind == zerval::ParameterKind::integer;
        // A whole-number parameter with maximum 1 counts as a switch; the others run from 0 to 2,
        // hence the three steps expected below.
        const bool isSwitch = stepped && info.maximum == 1.0f;

        EXPECT_EQ (param.isDiscrete(), stepped);
        EXPECT_EQ (param.isBoolean(), isSwitch);

        if (stepped)
        {
            EXPECT_EQ (param.getNumSteps(), isSwitch ? 2 : 3);
        }
    }

    // The order matters: a string's position is the value it stands for, so "Console" must come
    // third to mean 2.
    EXPECT_EQ (parameter (processor, "dtype").getAllValueStrings(),
        juce::StringArray ({ "Classic", "Digital", "Console" }));
    EXPECT_EQ (parameter (processor, "button4id").getAllValueStrings(), juce::StringArray ({ "Off", "On" }));
}

// What a host shows, typed back in, gives the value again (to the precision shown), for every
// parameter across its range.
TEST (HostParameters, ShownTextTypedBackGivesTheValue)
{
    ZervalAudioProcessor processor;

    for (auto& info : zerval::parameterTable())
    {
        auto& param = parameter (processor, info.id);
        const auto style = info.textStyle;

        // Steps 0 and 20 land on the two ends of the range.
        for (int step = 0; step <= 20; ++step)
        {
            // The trip to 0..1 and back snaps to a value the parameter can hold. For the mode,
            // step 7 asks for 0.7 and gets 1, and that is what the text must reproduce.
            const float shown = param.convertFrom0to1 (
                param.convertTo0to1 (info.minimum + (info.maximum - info.minimum) * (float) step / 20.0f));
            const auto text = param.getText (param.convertTo0to1 (shown), 64);
            const float back = param.convertFrom0to1 (param.getValueForText (text));

            // Half of the last digit shown: 0.05 for one decimal, 0.005 for two. For frequencies
            // it is relative: 1200 Hz reads "1.20 kHz", where rounding can move it by 5 Hz and 6
            // Hz are allowed. Switches and modes get no allowance.
            const float tolerance = style == Style::hertz      ? 0.005f * shown
                                    : style == Style::decibels ? 0.05f
                                    : style == Style::factor   ? 0.005f
                                                               : 0.0f;
            EXPECT_NEAR (back, shown, tolerance + 1.0e-4f) << info.id << " \"" << text << "\"";
        }
    }
}

TEST (HostParameters, UnreadableTextLeavesTheValue)
{
    ZervalAudioProcessor processor;
    // Both values lie away from their defaults, so falling back to the default would be noticed.
    zerval::test::setParam (processor, "band8id", -3.0f);
    zerval::test::setParam (processor, "dtype", 2.0f);

    for (auto* id : { "band8id", "dtype", "button2id", "band1id" })
    {
        auto& param = parameter (processor, id);
        EXPECT_EQ (param.getValueForText ("nonsense"), param.getValue()) << id;
    }
}

// States and presets stored by earlier builds come back byte for byte: the parameter classes
// change what hosts read, never what is stored. The one parameter added since (Oversampling)
// joins them at its default, in its place in the sorted list.
TEST (HostParameters, StoredStatesKeepTheirBytes)
{
    // Takes the XML text out of JUCE's binary form: eight bytes of header come before it and one
    // zero byte after it, nine in all. The blob must be at least that long.
    const auto textOf = [] (const juce::MemoryBlock& blob) {
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
            (int) blob.getSize() - 9);
    };
    // Putting the entry just before the closing tag works because "oversampling" sorts after every
    // other id, "dtype" being the last before it.
    const auto withOversamplingOff = [] (const juce::String& text)
    { return text.replace ("</PARAMS>", "<PARAM id=\"oversampling\" value=\"0.0\"/></PARAMS>"); };
    const auto folder = juce::File (ZERVAL_SOURCE_DIR).getChildFile ("tests/engine/data");

    for (auto* name : { "stored-state.bin", "stored-default-state.bin" })
    {
        juce::MemoryBlock stored;
        ASSERT_TRUE (folder.getChildFile (name).loadFileAsData (stored)) << name;

        // A new processor for each file, so that nothing from the first state can fill a gap in
        // the second.
        ZervalAudioProcessor processor;
        processor.setStateInformation (stored.getData(), (int) stored.getSize());
        EXPECT_EQ (textOf (zerval::test::stateOf (processor)), withOversamplingOff (textOf (stored))) << name;
    }

    // A processor that loaded nothing must save the same text, which ties the start values to the
    // stored default state.
    ZervalAudioProcessor fresh;
    juce::MemoryBlock storedDefault;
    ASSERT_TRUE (folder.getChildFile ("stored-default-state.bin").loadFileAsData (storedDefault));
    EXPECT_EQ (textOf (zerval::test::stateOf (fresh)), withOversamplingOff (textOf (storedDefault)));
}
