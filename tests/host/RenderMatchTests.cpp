#include "FloatWav.h"
#include "HostTest.h"

#include "params/ParameterText.h"

#include <map>

using namespace zerval::host;

namespace
{
struct RenderCase
{
    double sampleRate;
    Pattern pattern;
    int mode;
};

// Every rate in every block pattern; the three modes take turns.
std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    int turn = 0;

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (auto pattern : { Pattern::fixed, Pattern::random, Pattern::oversize })
            cases.push_back ({ rate, pattern, turn++ % 3 });

    return cases;
}

Settings busySettings (int mode)
{
    return { { "band1id", 9000.0f }, { "band2id", 180.0f }, { "band3id", 420.0f }, { "band4id", 2500.0f },
        { "band15d", 7000.0f }, { "band6id", 5000.0f }, { "band7id", 90.0f }, { "band8id", 4.5f },
        { "band9id", -3.0f }, { "band10id", -3.0f }, { "band11id", 0.4f }, { "band12id", 6.0f },
        { "band13id", -5.0f }, { "band14id", 2.5f }, { "button1id", 0.0f }, { "button3id", 0.0f },
        { "button7id", 0.0f }, { "dtype", (float) mode } };
}

constexpr double signalSeconds = 0.25;

int signalLength (double rate) { return (int) (signalSeconds * rate); }

juce::File workFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getSiblingFile ("hosting-render-work");
    folder.createDirectory();
    return folder;
}

/** zerval-render's output for the test signal at this rate and mode, rendered once per run. */
const juce::AudioBuffer<float>* reference (double rate, int mode, juce::String& error)
{
    static std::map<std::pair<int, int>, juce::AudioBuffer<float>> rendered;
    const std::pair<int, int> key { (int) rate, mode };

    if (auto it = rendered.find (key); it != rendered.end())
        return &it->second;

    const auto folder = workFolder();
    const auto name = juce::String ((int) rate) + "-" + juce::String (mode);
    const auto input = folder.getChildFile ("in-" + name + ".wav");
    const auto preset = folder.getChildFile ("settings-" + name + ".qxp");
    const auto output = folder.getChildFile ("out-" + name + ".wav");

    const auto blob = stateBlob (busySettings (mode));
    if (! writeFloatWav (input, testSignal (signalLength (rate), rate), rate)
        || ! preset.replaceWithData (blob.getData(), blob.getSize()))
    {
        error = "cannot write into " + folder.getFullPathName();
        return nullptr;
    }

    juce::ChildProcess render;
    const juce::StringArray command { ZERVAL_RENDER_PATH, "--preset", preset.getFullPathName(), "--block",
        "512", input.getFullPathName(), output.getFullPathName() };

    if (! render.start (command) || ! render.waitForProcessToFinish (120000) || render.getExitCode() != 0)
    {
        error = "zerval-render failed: " + render.readAllProcessOutput();
        return nullptr;
    }

    auto audio = readFloatWav (output);

    if (! audio.has_value())
    {
        error = "cannot read " + output.getFullPathName();
        return nullptr;
    }

    return &(rendered[key] = std::move (audio->samples));
}

class RenderMatch
    : public HostTest
    , public testing::WithParamInterface<std::tuple<Format, RenderCase>>
{
};

std::string renderTestName (const testing::TestParamInfo<std::tuple<Format, RenderCase>>& info)
{
    const auto& [format, c] = info.param;
    return std::string (formatName (format)) + "_" + std::to_string ((int) c.sampleRate) + "_"
           + patternName (c.pattern) + "_" + zerval::text::modeNames()[c.mode].toStdString();
}
} // namespace

TEST_P (RenderMatch, OutputEqualsZervalRender)
{
    const auto& [format, c] = GetParam();
    const auto rateText = juce::String (c.sampleRate / 1000.0, c.sampleRate == 44100.0 ? 1 : 0) + " kHz";
    tableCell ("output = zerval-render: " + rateText + ", " + patternName (c.pattern) + " blocks, "
                   + zerval::text::modeNames()[c.mode],
        format);

    juce::String error;
    const auto* expected = reference (c.sampleRate, c.mode, error);
    ASSERT_NE (expected, nullptr) << error;

    load (format, c.sampleRate);
    ASSERT_FALSE (HasFatalFailure());

    const auto plan = planBlocks (c.pattern, signalLength (c.sampleRate));
    restoreState (*plugin, format, stateBlob (busySettings (c.mode)));
    plugin->prepareToPlay (c.sampleRate, plan.preparedSize);

    const auto output = process (*plugin, testSignal (signalLength (c.sampleRate), c.sampleRate), plan.sizes);
    ASSERT_EQ (output.getNumSamples(), expected->getNumSamples());
    ASSERT_EQ (output.getNumChannels(), expected->getNumChannels());

    float worst = 0.0f;
    int worstAt = 0;

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (const auto d = std::abs (output.getSample (ch, i) - expected->getSample (ch, i));
                ! (d <= worst))
            {
                worst = d;
                worstAt = i;
            }

    tableNote ("max |diff| " + juce::String (worst, 1, true));
    const auto values = valuesInBlob (savedState (*plugin, format));
    for (auto& s : busySettings (c.mode))
        EXPECT_NEAR (values.at (s.id), s.value, 1.0e-3f * std::max (1.0f, std::abs (s.value))) << s.id;
    EXPECT_LE (worst, 1.0e-6f) << "worst at sample " << worstAt;
}

INSTANTIATE_TEST_SUITE_P (Hosting, RenderMatch,
    testing::Combine (testing::ValuesIn (allFormats), testing::ValuesIn (renderCases())), renderTestName);
