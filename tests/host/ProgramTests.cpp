/*
 * Checks the plug-in's presets as a host's program list offers them. A program is found by name,
 * chosen by index, and judged by the state the plug-in then saves: its 24 values and its preset
 * name. Before a choice the plug-in is either a new instance or moved to the values in elsewhere,
 * so a value that a preset fails to set shows up. The message loop runs between choosing and
 * saving.
 */
#include "HostTest.h"

#include "params/ParameterTable.h"
#include "presets/FactoryPresets.h"

using namespace zerval::host;

namespace
{
class Programs
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};

// Gives an empty string both when the data holds no readable XML and when the XML has no such
// attribute, so an empty result alone does not prove that the blob was read.
juce::String presetNameInBlob (const void* data, size_t size)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size))
        return xml->getStringAttribute ("presetName");

    return {};
}

// Returns the first index with exactly this name, or -1 when the list has none.
int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;

    return -1;
}

// Far from every factory preset, so that each value a preset sets is seen to move.
const Settings elsewhere { { "band1id", 700.0f }, { "band2id", 90.0f }, { "band3id", 800.0f },
    { "band4id", 7000.0f }, { "band15d", 17000.0f }, { "band6id", 14000.0f }, { "band7id", 440.0f },
    { "band8id", -11.0f }, { "band9id", 11.0f }, { "band10id", -70.0f }, { "band11id", -1.9f },
    { "band12id", -11.0f }, { "band13id", 11.0f }, { "band14id", -11.0f }, { "button1id", 0.0f },
    { "button2id", 0.0f }, { "button3id", 0.0f }, { "button4id", 0.0f }, { "button5id", 0.0f },
    { "button6id", 0.0f }, { "button7id", 0.0f }, { "button8id", 0.0f }, { "dtype", 2.0f },
    { "oversampling", 2.0f } };
} // namespace

TEST_P (Programs, DefaultAndTheFactoryPresetsUnderTheirNames)
{
    tableCell ("presets: Default and the 10 factory presets in the host's list", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    const auto factory = zerval::presets::factoryPresets();
    ASSERT_EQ (factory.size(), 10);
    // The one extra program is Default, which has no preset file.
    EXPECT_EQ (plugin->getNumPrograms(), factory.size() + 1);
    EXPECT_GE (programNamed (*plugin, "Default"), 0);

    for (auto& preset : factory)
    {
        // Cuts the name at the last ".qxp", leaving the suffix out; the match is case-sensitive,
        // and a name without the suffix stays whole.
        const auto name = preset.fileName.upToLastOccurrenceOf (".qxp", false, false);
        EXPECT_GE (programNamed (*plugin, name), 0) << name;
    }
}

// Choosing a preset in the host's list does what opening its file in the browser does: every
// value and the preset name come from the file. Each is chosen in a new instance too, where the
// host's current program is the first in its list.
TEST_P (Programs, ChoosingOneSetsEveryValueAndTheName)
{
    tableCell ("presets: choosing one sets every value and the name", GetParam());

    // The first round loads a new instance for each preset; the second keeps one instance and
    // moves it to elsewhere before each choice.
    for (const bool fresh : { true, false })
    {
        load (GetParam());
        ASSERT_FALSE (HasFatalFailure());

        for (auto& preset : zerval::presets::factoryPresets())
        {
            const auto name = preset.fileName.upToLastOccurrenceOf (".qxp", false, false);
            SCOPED_TRACE (name.toStdString() + (fresh ? " in a new instance" : " after another one"));

            if (fresh)
            {
                // load() replaces the instance and TearDown() sees just the last one, so each
                // earlier one is released here.
                plugin->releaseResources();
                load (GetParam());
                ASSERT_FALSE (HasFatalFailure());
            }
            else
            {
                restoreState (*plugin, GetParam(), stateBlob (elsewhere));
            }

            const int index = programNamed (*plugin, name);
            // Stops at -1, which is no valid index for setCurrentProgram().
            ASSERT_GE (index, 0);
            plugin->setCurrentProgram (index);
            pumpMessages (20);

            const auto saved = savedState (*plugin, GetParam());
            const auto values = valuesInBlob (saved);
            // The preset file's bytes are read by the same function as the saved state, so the
            // file itself supplies the expected values.
            const auto expected = valuesInBlob (juce::MemoryBlock (preset.data, preset.size));
            ASSERT_EQ (values.size(), 24u);
            ASSERT_EQ (expected.size(), 24u);

            // The tolerance grows with the value: 0.0001 for magnitudes up to 1, but 0.12 for a
            // frequency of 1200.
            for (auto& [id, value] : expected)
                EXPECT_NEAR (values.at (id), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;

            EXPECT_EQ (presetNameInBlob (saved.getData(), saved.getSize()), name);
            EXPECT_EQ (presetNameInBlob (preset.data, preset.size), name);
        }
    }
}

TEST_P (Programs, DefaultPutsEveryValueBackAndClearsTheName)
{
    tableCell ("presets: Default puts every value back", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    // "Default" is where a new instance starts; choose another first so that it is a change.
    restoreState (*plugin, GetParam(), stateBlob (elsewhere));
    plugin->setCurrentProgram (programNamed (*plugin, "Warm Tape"));
    plugin->setCurrentProgram (programNamed (*plugin, "Default"));
    pumpMessages (20);

    const auto saved = savedState (*plugin, GetParam());
    const auto values = valuesInBlob (saved);
    ASSERT_EQ (values.size(), 24u);

    // Compares with the table's effective defaults rather than a second instance, and much more
    // tightly than the preset test does.
    for (auto& info : zerval::parameterTable())
        EXPECT_FLOAT_EQ (values.at (info.id), zerval::effectiveDefault (info)) << info.id;

    // The 24 values read above show that the blob is readable, so an empty name here means that it
    // was cleared.
    EXPECT_EQ (presetNameInBlob (saved.getData(), saved.getSize()), "");
}

INSTANTIATE_TEST_SUITE_P (Hosts, Programs, testing::ValuesIn (allFormats), formatTestName);
