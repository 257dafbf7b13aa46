#include "HostTest.h"

#include "params/ParameterTable.h"

#include <atomic>
#include <thread>

using namespace zerval::host;

namespace
{
class Automation
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};
} // namespace

// A host's automation and control-surface threads set parameters while its audio thread runs.
TEST_P (Automation, ParametersSetFromAnotherThreadWhileAudioRuns)
{
    tableCell ("automation: parameters set from a second thread during audio", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    plugin->prepareToPlay (rate, blockSize);

    std::vector<juce::AudioProcessorParameter*> params;
    for (auto& info : zerval::parameterTable())
        params.push_back (parameterNamed (*plugin, info.name));
    ASSERT_EQ (std::count (params.begin(), params.end(), nullptr), 0);

    std::atomic<bool> audioDone { false };
    std::atomic<int> writes { 0 };
    std::thread writer (
        [&]
        {
            juce::Random random (99);

            while (! audioDone.load())
            {
                params[(size_t) random.nextInt ((int) params.size())]->setValue (random.nextFloat());
                ++writes;
                std::this_thread::yield();
            }
        });

    const auto input = testSignal (blockSize, rate);
    bool finite = true;
    constexpr int numBlocks = 400;

    for (int block = 0; block < numBlocks; ++block)
    {
        auto buffer = process (*plugin, input, { blockSize });
        finite = finite && allFinite (buffer);
    }

    audioDone = true;
    writer.join();

    // A host's message thread keeps running meanwhile; JUCE's VST3 host hands the values set on
    // other threads to the plug-in's controller from there. Let it catch up before the plain
    // setting below, or it would hand over those older values afterwards.
    pumpMessages (100);
    tableNote (juce::String (writes.load()) + " writes during " + juce::String (numBlocks) + " blocks");
    EXPECT_TRUE (finite);

    // Then a plain setting through the host: Digital, both sections off, unity gain passes the
    // signal unchanged once the gain has settled.
    const Setting plain[] = { { "dtype", 1.0f }, { "button4id", 0.0f }, { "button5id", 0.0f },
        { "band10id", 0.0f } };

    for (auto& s : plain)
        setThroughHost (*plugin, GetParam(), s.id, s.value);

    const int length = (int) rate;
    const auto signal = testSignal (length, rate);
    const auto output = process (*plugin, signal, planBlocks (Pattern::fixed, length).sizes);
    const int tail = length / 10;

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = length - tail; i < length; ++i)
            worst = std::max (worst, std::abs (output.getSample (ch, i) - signal.getSample (ch, i)));

    EXPECT_LE (worst, 1.0e-6f);

    const auto values = valuesInBlob (savedState (*plugin, GetParam()));
    for (auto& s : plain)
        EXPECT_NEAR (values.at (s.id), s.value, 1.0e-3f) << s.id;
}

INSTANTIATE_TEST_SUITE_P (Hosting, Automation, testing::ValuesIn (allFormats), formatTestName);
