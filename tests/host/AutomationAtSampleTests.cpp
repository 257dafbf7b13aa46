#include "DirectVst3Plugin.h"
#include "HostTest.h"
#include "QueuedParameterChanges.h"

#include "PluginProcessor.h"
#include "params/ParameterIds.h"
#include "params/ParameterTable.h"

#include <algorithm>

using namespace zerval::host;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 1024;
constexpr int numBlocks = 4;

// JUCE's VST3 wrapper adds this parameter; its points switch between processBlock and
// processBlockBypassed.
constexpr const char* bypass = "Bypass";

/** An automation point: at this sample of the run, the parameter takes this value (in its own
    units; 1 or 0 for the bypass). */
struct TimedPoint
{
    int sample;
    const char* id;
    float value;
};

struct PointCase
{
    const char* name;
    std::vector<TimedPoint> points;
};

constexpr int block (int index, int offset) { return index * blockSize + offset; }

const std::vector<PointCase>& pointCases()
{
    namespace ids = zerval::ids;
    // Every run starts with band 2 lifted, so that the processor changes the sound from the
    // first sample on (at its defaults it passes the signal through unchanged).
    const TimedPoint lift { 0, ids::band2Gain, 6.0f };
    static const std::vector<PointCase> cases {
        { "no points after the first sample", { lift } },
        { "master gain jump inside a block", { lift, { block (1, 700), ids::masterGain, -12.0f } } },
        { "band gain ramp of several points in one block",
            { lift, { block (2, 0), ids::band1Gain, -12.0f }, { block (2, 128), ids::band1Gain, -8.0f },
                { block (2, 256), ids::band1Gain, -4.0f }, { block (2, 384), ids::band1Gain, 0.0f },
                { block (2, 512), ids::band1Gain, 4.0f }, { block (2, 640), ids::band1Gain, 8.0f },
                { block (2, 768), ids::band1Gain, 12.0f } } },
        { "several parameters in one block",
            { lift, { block (1, 300), ids::band1Gain, 9.0f }, { block (1, 511), ids::band1Freq, 200.0f },
                { block (1, 700), ids::masterGain, -6.0f }, { block (1, 700), ids::band2Gain, -10.0f },
                { block (1, 701), ids::highShelfGain, 7.5f } } },
        { "points at the first and the last sample of blocks",
            { lift, { block (1, 0), ids::masterGain, -12.0f }, { block (1, 1023), ids::band2Gain, 10.0f },
                { block (2, 1023), ids::masterGain, 3.0f }, { block (3, 0), ids::band2Gain, -10.0f } } },
        { "bypass switched inside a block",
            { lift, { block (1, 500), bypass, 1.0f }, { block (2, 900), bypass, 0.0f } } },
    };
    return cases;
}

/** The normalised value a host sends for the point (the wrapper hands the plug-in a float). */
float normalised (const TimedPoint& point)
{
    if (juce::String (point.id) == bypass)
        return point.value;

    return zerval::makeRange (*zerval::findParameter (point.id)).convertTo0to1 (point.value);
}

const char* hostName (const TimedPoint& point)
{
    return juce::String (point.id) == bypass ? bypass : zerval::findParameter (point.id)->name;
}

/** The processor run directly, each point applied at its own sample, as zerval-render --at does:
    the blocks end early where a point is due. */
juce::AudioBuffer<float> expectedOutput (const juce::AudioBuffer<float>& input,
    const std::vector<TimedPoint>& points)
{
    ZervalAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    auto output = input;
    juce::MidiBuffer midi;
    bool bypassed = false;
    size_t next = 0;

    for (int position = 0, n = 0; position < output.getNumSamples(); position += n)
    {
        for (; next < points.size() && points[next].sample <= position; ++next)
        {
            if (juce::String (points[next].id) == bypass)
                bypassed = points[next].value >= 0.5f;
            else
                processor.getValueTreeState()
                    .getParameter (points[next].id)
                    ->setValueNotifyingHost (normalised (points[next]));
        }

        int end = std::min (output.getNumSamples(), (position / blockSize + 1) * blockSize);
        if (next < points.size())
            end = std::min (end, points[next].sample);

        n = end - position;
        juce::AudioBuffer<float> segment (output.getArrayOfWritePointers(), 2, position, n);

        if (bypassed)
            processor.processBlockBypassed (segment, midi);
        else
            processor.processBlock (segment, midi);
    }

    return output;
}

/** The points as JUCE's own VST3 wrapper applies them: each parameter's last point in a block
    for the whole block. */
std::vector<TimedPoint> atBlockStarts (std::vector<TimedPoint> points)
{
    for (auto& point : points)
        point.sample -= point.sample % blockSize;

    return points;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& firstAt)
{
    float worst = 0.0f;
    firstAt = -1;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (const auto d = std::abs (a.getSample (ch, i) - b.getSample (ch, i)); ! (d <= 0.0f))
            {
                worst = std::max (worst, d);
                firstAt = firstAt < 0 ? i : std::min (firstAt, i);
            }

    return worst;
}

class AutomationAtSample
    : public testing::Test
    , public testing::WithParamInterface<PointCase>
{
};

std::string pointCaseName (const testing::TestParamInfo<PointCase>& info)
{
    auto name = juce::String (info.param.name).toLowerCase();
    return name.replaceCharacter (' ', '_').toStdString();
}
} // namespace

// A host hands the VST3 plug-in each block's automation as points at sample offsets inside the
// block. Each must take effect at its own sample, giving the same output as the processor run
// with the change at that sample.
TEST_P (AutomationAtSample, PointsTakeEffectAtTheirSampleOffsets)
{
    const auto& points = GetParam().points;
    tableCell ("automation at the sample: " + juce::String (GetParam().name), Format::vst3);

    DirectVst3Plugin plugin;
    ASSERT_TRUE (plugin.getError().isEmpty()) << plugin.getError();
    ASSERT_TRUE (plugin.prepare (rate, blockSize));

    const auto input = testSignal (numBlocks * blockSize, rate);
    auto output = input;

    for (int b = 0; b < numBlocks; ++b)
    {
        QueuedParameterChanges changes;

        for (auto& point : points)
            if (point.sample / blockSize == b)
            {
                const auto id = plugin.parameterId (hostName (point));
                ASSERT_TRUE (id.has_value()) << hostName (point);
                changes.add (*id, point.sample % blockSize, normalised (point));
            }

        // Hosts hand over an empty set of changes, or none, for a block without points.
        auto* handedOver = changes.numQueues() == 0 && b % 2 == 1 ? nullptr : &changes;
        juce::AudioBuffer<float> segment (output.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        ASSERT_TRUE (plugin.process (segment, handedOver));
    }

    const auto expected = expectedOutput (input, points);
    int firstDifferent = -1;
    const auto worst = largestDifference (output, expected, firstDifferent);
    tableNote ("max |diff| " + juce::String (worst, 1, true));

    // The same processor with the same float values in the same order: the same bits.
    EXPECT_EQ (worst, 0.0f) << "first different sample " << firstDifferent;

    // The case tells the two apart: with each block's points applied at its start, the output
    // differs from the first point inside a block on.
    const auto firstInside = std::find_if (points.begin(), points.end(),
        [] (const TimedPoint& p) { return p.sample % blockSize != 0; });

    if (firstInside != points.end())
    {
        int firstEarly = -1;
        EXPECT_GT (largestDifference (expectedOutput (input, atBlockStarts (points)), expected, firstEarly),
            0.0f);
        EXPECT_EQ (firstEarly, firstInside->sample - firstInside->sample % blockSize);
    }
}

INSTANTIATE_TEST_SUITE_P (Hosting, AutomationAtSample, testing::ValuesIn (pointCases()), pointCaseName);
