#include "HostTest.h"
#include "helpers/HangGuard.h"

#include <chrono>
#include <cmath>
#include <limits>

using namespace zerval::host;

namespace
{
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return largest;
}

class SampleRates
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};
} // namespace

// A host instantiating or preparing the plug-in at a rate the engine does not run at (8 kHz to
// 768 kHz) gets a plug-in that passes the audio through unchanged: at 0 Hz the console
// responses were resampled for ever, far above the range the resampling never finished, and at
// a few hertz or a negative rate the engine's own checks fired.
TEST_P (SampleRates, UnsupportedRatesPassTheAudioThroughWithoutHanging)
{
    tableCell ("sample rates: outside 8 kHz..768 kHz the audio passes unchanged", GetParam());
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        double rate;
        bool supported;
    };
    const Case cases[] = {
        { 0.0, false },
        { 1.0, false },
        { 100.0, false },
        { -48000.0, false },
        { 4.0e9, false },
        { 768001.0, false },
        { nan, false },
        { 8000.0, true },
        { 768000.0, true },
    };

    const auto input = testSignal (2048, 48000.0);

    for (const auto& c : cases)
    {
        // The VST3 SDK asks hosts for a positive rate, and JUCE's VST3 host asserts that it is one.
        if (GetParam() == Format::vst3 && ! (c.rate > 0.0))
            continue;

        const auto what = juce::String (formatName (GetParam())) + " at " + juce::String (c.rate) + " Hz";
        const zerval::test::HangGuard watch (what.toStdString(), std::chrono::seconds (120));

        load (GetParam(), c.rate, 512);
        ASSERT_FALSE (HasFatalFailure()) << what;

        restoreState (*plugin, GetParam(), stateBlob ({ { "band10id", -12.0f } }));
        plugin->prepareToPlay (c.rate, 512);
        const auto output =
            process (*plugin, input, planBlocks (Pattern::fixed, input.getNumSamples()).sizes);
        plugin->releaseResources();

        EXPECT_TRUE (allFinite (output)) << what;

        // A supported rate runs the engine (the master gain at -12 dB); any other leaves it out.
        if (c.supported)
            EXPECT_LT (peak (output, 1024, 1024), 0.5f * peak (input, 1024, 1024)) << what;
        else
            EXPECT_EQ (largestDifference (input, output), 0.0f) << what;
    }
}

INSTANTIATE_TEST_SUITE_P (Hosting, SampleRates, testing::ValuesIn (allFormats), formatTestName);
