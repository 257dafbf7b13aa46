#include "HostTest.h"

using namespace zerval::host;

namespace
{
class State
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};

const Settings stored { { "band1id", 8000.0f }, { "band15d", 4000.0f }, { "band8id", -3.5f },
    { "band10id", -6.0f }, { "band11id", 1.25f }, { "button3id", 0.0f }, { "button5id", 0.0f },
    { "dtype", 2.0f } };
} // namespace

TEST_P (State, RoundTripKeepsEveryValueAndTheBytes)
{
    tableCell ("state: round trip through the host", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    restoreState (*plugin, GetParam(), stateBlob (stored));
    const auto saved = savedState (*plugin, GetParam());
    const auto values = valuesInBlob (saved);
    ASSERT_EQ (values.size(), 24u);

    for (auto& s : stored)
        EXPECT_NEAR (values.at (s.id), s.value, 1.0e-4f * std::max (1.0f, std::abs (s.value))) << s.id;

    // The host shows the restored values once the plug-in has run.
    plugin->prepareToPlay (48000.0, 512);
    process (*plugin, testSignal (512, 48000.0), { 512 });
    EXPECT_EQ (parameterNamed (*plugin, "Distortion Type")->getCurrentValueAsText(), "Console");
    EXPECT_EQ (parameterNamed (*plugin, "EQ")->getCurrentValueAsText(), "Off");

    std::unique_ptr<juce::AudioPluginInstance> second;
    std::swap (second, plugin);
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    restoreState (*plugin, GetParam(), saved);
    EXPECT_EQ (savedState (*plugin, GetParam()), saved);
    second->releaseResources();
}

// A host that activates the plug-in first and restores a quiet state afterwards must hear the
// quiet state from the first sample, not a fade down from unity.
TEST_P (State, RestoreAfterActivationStartsQuiet)
{
    tableCell ("state: restore after activation at -40 dB, no loud start", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    constexpr double rate = 48000.0;
    plugin->prepareToPlay (rate, 512);
    restoreState (*plugin, GetParam(), stateBlob ({ { "band10id", -40.0f } }));

    const int length = (int) (0.5 * rate);
    const auto output =
        process (*plugin, sine (1000.0, rate, length, 1.0f), planBlocks (Pattern::fixed, length).sizes);

    const float first10ms = peak (output, 0, (int) (0.01 * rate));
    const float steady = peak (output, length - 4800, 4800);
    tableNote ("first 10 ms peak " + juce::String (first10ms, 4) + ", steady " + juce::String (steady, 4));

    EXPECT_NEAR (steady, 0.01f, 0.0015f);
    EXPECT_LE (first10ms, 1.5f * steady);
}

// A session saved before the LV2 plug-in had control ports holds its values in the state alone;
// the host then leaves the ports at their defaults. The state decides, as it did.
TEST_P (State, AStateWithoutPortValuesStillDecidesTheSound)
{
    tableCell ("state: a session without port values plays its state", GetParam());
    constexpr double rate = 48000.0;
    const auto input = testSignal (8192, rate);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const bool withPortValues : { false, true })
    {
        load (GetParam());
        ASSERT_FALSE (HasFatalFailure());
        plugin->prepareToPlay (rate, 512);
        restoreState (*plugin, GetParam(), stateBlob (stored), withPortValues);
        outputs.push_back (
            process (*plugin, input, planBlocks (Pattern::fixed, input.getNumSamples()).sizes));

        const auto values = valuesInBlob (savedState (*plugin, GetParam()));
        ASSERT_EQ (values.size(), 24u);

        for (auto& s : stored)
            EXPECT_NEAR (values.at (s.id), s.value, 1.0e-4f * std::max (1.0f, std::abs (s.value)))
                << s.id << (withPortValues ? " with" : " without") << " port values";

        plugin->releaseResources();
    }

    float largest = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            largest =
                std::max (largest, std::abs (outputs[0].getSample (ch, i) - outputs[1].getSample (ch, i)));

    EXPECT_LE (largest, 1.0e-6f);
}

TEST_P (State, NoLatency)
{
    tableCell ("latency: 0 samples", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

// JUCE's LV2 wrapper decoded the state string before the plug-in saw it, and its decoder
// allocates the size the string names: "-1." asked for 2^64 - 1 bytes and aborted the host.
TEST_F (HostTest, Lv2RestoresOnlyStateStringsItCanCheck)
{
    tableCell ("state: hostile LV2 state strings change nothing", Format::lv2);
    load (Format::lv2);
    ASSERT_FALSE (HasFatalFailure());

    restoreState (*plugin, Format::lv2, stateBlob (stored));
    const auto before = savedState (*plugin, Format::lv2);
    const auto good = stateBlob ({ { "band8id", 2.0f } }).toBase64Encoding();

    const char* const hostile[] = {
        "-1.AAAA",
        "99999999999999999999.AAAA",
        "4294967295.AAAA",
        "18446744073709551615.AAAA",
        "1048577.AAAA",
        "0.",
        ".AAAA",
        "AAAA",
        "",
        "12.AAAA",
        "3.AAA!",
        "+5.AAAAAA",
    };

    for (const auto* text : hostile)
    {
        restoreLv2StateString (*plugin, text);
        EXPECT_EQ (savedState (*plugin, Format::lv2), before) << text;
    }

    // The same state with one character too many or too few is refused too; as written, it loads.
    restoreLv2StateString (*plugin, good + "A");
    EXPECT_EQ (savedState (*plugin, Format::lv2), before);
    restoreLv2StateString (*plugin, good.dropLastCharacters (1));
    EXPECT_EQ (savedState (*plugin, Format::lv2), before);

    restoreLv2StateString (*plugin, good);
    EXPECT_NEAR (valuesInBlob (savedState (*plugin, Format::lv2)).at ("band8id"), 2.0f, 1.0e-4f);
}

// LV2 has no way to report a tail, so only the VST3 host is asked.
TEST_F (HostTest, Vst3ReportsATail)
{
    tableCell ("tail: longer than 0 s", Format::vst3);
    load (Format::vst3);
    ASSERT_FALSE (HasFatalFailure());

    plugin->prepareToPlay (48000.0, 512);
    const auto tail = plugin->getTailLengthSeconds();
    tableNote (juce::String (tail * 1000.0, 1) + " ms");
    EXPECT_GT (tail, 0.0);
    EXPECT_LT (tail, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Hosting, State, testing::ValuesIn (allFormats), formatTestName);
