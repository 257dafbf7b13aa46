/*
 * Renders sines through the processor in 128-sample blocks, choosing processBlock or
 * processBlockBypassed by block index, and examines the output around and after the switches.
 * Rendering works in place on a copy, which leaves the input available for comparison. One test
 * bounds the steps during the fades and demands exact pass-through between them; the other demands
 * that a processor returning from bypass matches one that was never bypassed.
 */
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// Reads the first channel only. Each step looks back one sample, so the start is clamped to 1, and
// a range starting at a switch includes the step across it.
double largestStep (const juce::AudioBuffer<float>& b, int from, int to)
{
    double largest = 0.0;
    for (int i = juce::jmax (1, from); i < to; ++i)
        largest = juce::jmax (largest, (double) std::fabs (b.getSample (0, i) - b.getSample (0, i - 1)));
    return largest;
}

/** Renders in blocks, bypassed where `bypassed` (block index) says so. */
juce::AudioBuffer<float> renderWithBypass (ZervalAudioProcessor& processor,
    const juce::AudioBuffer<float>& in, const std::function<bool (int)>& bypassed,
    const std::function<void (int)>& atBlock = {})
{
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;

    for (int start = 0, block = 0; start < out.getNumSamples(); start += blockSize, ++block)
    {
        // The callback runs before its block is rendered, so a parameter set there is already in
        // place for that same block.
        if (atBlock)
            atBlock (block);

        // The view shares the memory of the output buffer and is always a full block of two
        // channels, so the input must be stereo and its length a multiple of the block size.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, blockSize);
        if (bypassed (block))
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);
    }

    return out;
}
} // namespace

TEST (Bypass, FadesBothWaysWithNoStepLargerThanTheSignalsOwnInEveryMode)
{
    const auto in = sine (1000.0, rate, 200 * blockSize, 2, 0.3f);

    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        auto processor = makeProcessor (rate, blockSize, 2,
            { { "dtype", mode }, { "band9id", 12.0f }, { "band14id", -9.0f }, { "band10id", 6.0f } });
        const auto out =
            renderWithBypass (*processor, in, [] (int block) { return block >= 80 && block < 140; });

        // The fade is given two blocks, 256 samples or about 5.3 ms. Bypass starts at sample 10240
        // and ends at sample 17920.
        const int in80 = 80 * blockSize, in140 = 140 * blockSize, fade = 2 * blockSize;
        // The signal's own largest step comes from the three stretches outside the fades, because
        // the processed and the bypassed sine can differ in level.
        const double own = juce::jmax (largestStep (out, in80 - 40 * blockSize, in80),
            largestStep (out, in80 + fade, in140), largestStep (out, in140 + fade, out.getNumSamples()));
        EXPECT_LE (largestStep (out, in80, in80 + fade), 1.1 * own) << "into bypass, mode " << mode;
        EXPECT_LE (largestStep (out, in140, in140 + fade), 1.1 * own) << "out of bypass, mode " << mode;

        // Fully bypassed, the output is the input, to the bit.
        for (int i = in80 + fade; i < in140; ++i)
            ASSERT_EQ (out.getSample (0, i), in.getSample (0, i)) << i;
    }
}

TEST (Bypass, NothingIsStaleAfterALongBypass)
{
    // A change made while bypassed has taken effect when the bypass ends: after the fade, the
    // output equals that of a processor that was never bypassed.
    const auto in = sine (440.0, rate, 400 * blockSize, 2, 0.3f);

    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        auto bypassedOne = makeProcessor (rate, blockSize, 2, { { "dtype", mode } });
        auto plainOne = makeProcessor (rate, blockSize, 2, { { "dtype", mode } });
        auto change = [] (ZervalAudioProcessor& p)
        {
            return [&p] (int block)
            {
                // Block 100 falls inside the bypass, which covers blocks 50 to 299, so one
                // processor receives the change while bypassed and the other while processing.
                if (block == 100)
                {
                    setParam (p, "band9id", 9.0f);
                    setParam (p, "button5id", 0.0f);
                    setParam (p, "oversampling", 1.0f);
                }
            };
        };

        const auto a = renderWithBypass (
            *bypassedOne, in, [] (int block) { return block >= 50 && block < 300; }, change (*bypassedOne));
        const auto b = renderWithBypass (
            *plainOne, in, [] (int) { return false; }, change (*plainOne));

        // Two blocks after the return the fade is over. Exact equality then requires that the
        // bypassed processor's filter memory and ramps have ended up just where the other's did.
        for (int i = 302 * blockSize; i < in.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "mode " << mode << ", sample " << i;
    }
}
