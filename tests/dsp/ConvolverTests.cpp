#include "BinaryData.h"
#include "dsp/ConsoleResponses.h"
#include "dsp/PartitionedConvolver.h"
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
using zerval::dsp::StereoSample;

/** Runs a convolver over a signal in calls of random length, keeping to its partition grid. */
std::vector<StereoSample> convolveInRandomCalls (zerval::dsp::PartitionedConvolver& convolver,
    std::vector<StereoSample> signal, int partition, juce::int64 seed)
{
    juce::Random random (seed);
    int grid = 0;

    for (size_t done = 0; done < signal.size();)
    {
        if (grid == 0)
            convolver.startPartition();

        const int n = juce::jmin (random.nextInt ({ 1, partition + 1 }), partition - grid,
            (int) (signal.size() - done));
        convolver.process (signal.data() + done, n, grid);
        grid = (grid + n) % partition;
        done += (size_t) n;
    }

    return signal;
}
} // namespace

TEST (PartitionedConvolver, EqualsDirectConvolutionForAnyResponseLengthAndCallPattern)
{
    constexpr int partition = 32;

    for (int length : { 1, 31, 32, 33, 64, 557, 2229 })
    {
        juce::Random random (length);
        std::vector<float> response ((size_t) length);
        for (auto& tap : response)
            tap = random.nextFloat() - 0.5f;

        std::vector<StereoSample> signal (6000);
        for (auto& s : signal)
            s = StereoSample { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

        zerval::dsp::PartitionedConvolver convolver;
        convolver.prepare (response, partition);
        const auto first = convolveInRandomCalls (convolver, signal, partition, 1);

        double worst = 0.0;
        for (size_t n = 0; n < signal.size(); ++n)
            for (int ch = 0; ch < 2; ++ch)
            {
                double expected = 0.0;
                for (size_t m = 0; m < response.size() && m <= n; ++m)
                    expected += (double) response[m] * signal[n - m][ch];
                worst = std::max (worst, std::abs (first[n][ch] - expected));
            }

        // The FFT partitions run in single precision, the head in double.
        EXPECT_LT (worst, 2e-5 * std::sqrt ((double) length)) << length << " taps";

        // Another call pattern after a reset gives the same bits.
        convolver.reset();
        const auto second = convolveInRandomCalls (convolver, signal, partition, 2);
        for (size_t n = 0; n < signal.size(); ++n)
            ASSERT_TRUE (first[n][0] == second[n][0] && first[n][1] == second[n][1])
                << length << " taps, " << n;
    }
}

TEST (ConsoleResponses, AreTheResponsesJucesConvolutionAppliesAtEachRate)
{
    // The console mode with every band flat is the two convolutions and their trims, so it must
    // sound as JUCE's own convolution engine with the embedded responses would.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto responses = zerval::dsp::consoleResponsesFor (rate);
        // Trimmed of its silent ends, cut to 512 samples at 44.1 kHz, then resampled.
        for (auto* response : { &responses->input, &responses->output })
        {
            EXPECT_GT ((double) response->size(), 400.0 * rate / 44100.0);
            EXPECT_LE ((double) response->size(), 512.0 * rate / 44100.0 + 1.0);
        }

        using Conv = juce::dsp::Convolution;
        Conv input, output;
        input.loadImpulseResponse (BinaryData::cin_wav, (size_t) BinaryData::cin_wavSize, Conv::Stereo::yes,
            Conv::Trim::yes, 512, Conv::Normalise::yes);
        output.loadImpulseResponse (BinaryData::cout_wav, (size_t) BinaryData::cout_wavSize,
            Conv::Stereo::yes, Conv::Trim::yes, 512, Conv::Normalise::yes);
        const juce::dsp::ProcessSpec stereoBlocks { rate, 512, 2 };
        input.prepare (stereoBlocks);
        output.prepare (stereoBlocks);

        const auto in = zerval::test::noise (8192, 2, 0.3f, 11);
        auto expected = in;
        for (int start = 0; start < expected.getNumSamples(); start += 512)
        {
            juce::dsp::AudioBlock<float> block (expected.getArrayOfWritePointers(), 2, (size_t) start, 512);
            input.process (juce::dsp::ProcessContextReplacing<float> (block));
            block.multiplyBy (7.12719f);
            output.process (juce::dsp::ProcessContextReplacing<float> (block));
            block.multiplyBy (6.35f);
        }

        auto processor = zerval::test::makeProcessor (rate, 512, 2, { { "dtype", 2.0f } });
        const auto out = zerval::test::render (*processor, in, 512);
        EXPECT_LT (zerval::test::maxAbsDifference (out, expected), 2e-5f * expected.getMagnitude (0, 8192))
            << rate;
    }
}
