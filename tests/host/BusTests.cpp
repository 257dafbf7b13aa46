/*
 * Checks the channel layouts a hosted plug-in offers: the buses it starts with, that audio comes
 * through both channels, and which layouts it accepts or refuses. Each test runs once for each
 * entry of allFormats and loads its own instance before anything else. It stops there if loading
 * fails, since the lines after it use the plugin pointer.
 */
#include "HostTest.h"

using namespace zerval::host;

namespace
{
class Buses
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};

juce::AudioProcessor::BusesLayout layout (int inputs, int outputs)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    result.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    return result;
}
} // namespace

TEST_P (Buses, OneStereoInputAndOneStereoOutputOnByDefault)
{
    tableCell ("buses: one stereo input and output, on by default", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    for (const bool isInput : { true, false })
    {
        SCOPED_TRACE (isInput ? "input" : "output");
        // Fatal, because getBus() below gives null when there is no such bus, and the result is
        // dereferenced.
        ASSERT_EQ (plugin->getBusCount (isInput), 1);
        const auto* bus = plugin->getBus (isInput, 0);
        EXPECT_TRUE (bus->isEnabled());
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
    }

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

// The LV2 host used to start the plug-in with optional, unconnected audio ports and crash in
// the first run.
TEST_P (Buses, ProcessesStereoAudioOnBothChannels)
{
    tableCell ("buses: stereo audio through both channels", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    plugin->prepareToPlay (48000.0, 512);
    const auto input = testSignal (4800, 48000.0);
    const auto output = process (*plugin, input, planBlocks (Pattern::fixed, 4800).sizes);

    EXPECT_TRUE (allFinite (output));

    // Only samples 2400 to 4799 are measured, which leaves the start of the run out. More than
    // half the input's RMS level must remain, so a silent channel fails while a moderate change of
    // level passes.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT (output.getRMSLevel (ch, 2400, 2400), 0.5f * input.getRMSLevel (ch, 2400, 2400)) << ch;
}

TEST_P (Buses, StereoAndMonoLayoutsOnly)
{
    tableCell ("buses: layouts 2/2 and 1/1 only", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    // An LV2 description has fixed ports, so an LV2 host offers the declared stereo layout alone.
    const bool monoAllowed = GetParam() == Format::vst3;

    struct Case
    {
        int inputs, outputs;
        bool supported;
    };

    // Besides the two matched layouts: unequal counts in both directions, and a matched pair wider
    // than stereo.
    const Case cases[] = { { 2, 2, true }, { 1, 1, monoAllowed }, { 1, 2, false }, { 2, 1, false },
        { 6, 6, false } };

    for (auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (c.inputs, c.outputs)), c.supported)
            << c.inputs << " in, " << c.outputs << " out";
}

INSTANTIATE_TEST_SUITE_P (Hosting, Buses, testing::ValuesIn (allFormats), formatTestName);
