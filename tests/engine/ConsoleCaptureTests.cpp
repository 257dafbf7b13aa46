#include "BinaryData.h"
#include "ConsoleResponseCapture.h"
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

TEST (ConsoleResponses, AreTheResponsesJucesConvolutionAppliesAtEachRate)
{
    // The console mode with every band flat is the two convolutions and their trims, so it must
    // sound as JUCE's own convolution engine with the embedded responses would.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto responses = zerval::consoleResponsesFor (rate);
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
