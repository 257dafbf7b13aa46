#include "ConsoleResponseCapture.h"

#include "BinaryData.h"

#include <juce_dsp/juce_dsp.h>

#include <map>
#include <mutex>

namespace zerval
{
namespace
{
    constexpr size_t responseLength = 512;
    constexpr int captureBlock = 512;

    /** Lets JUCE's convolution engine read, trim, shorten, normalise and resample a response, then
        records what it applies by convolving a unit impulse. */
    std::vector<float> preparedResponse (const void* wavData, int wavSize, double sampleRate)
    {
        using Conv = juce::dsp::Convolution;
        Conv convolution;
        convolution.loadImpulseResponse (wavData, (size_t) wavSize, Conv::Stereo::yes, Conv::Trim::yes,
            responseLength, Conv::Normalise::yes);

        // Preparing runs the queued load at once, so the response is in force from here on.
        convolution.prepare ({ sampleRate, (juce::uint32) captureBlock, 1 });
        const int length = convolution.getCurrentIRSize();
        jassert (length > 1);

        const int total = (length + captureBlock - 1) / captureBlock * captureBlock;
        juce::AudioBuffer<float> buffer (1, total);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);

        for (int start = 0; start < total; start += captureBlock)
        {
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 1, (size_t) start,
                (size_t) captureBlock);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        const float* samples = buffer.getReadPointer (0);
        return std::vector<float> (samples, samples + length);
    }
} // namespace

std::shared_ptr<const dsp::ConsoleResponses> consoleResponsesFor (double sampleRate)
{
    static std::mutex mutex;
    static std::map<double, std::shared_ptr<const dsp::ConsoleResponses>> cache;

    const std::lock_guard<std::mutex> lock (mutex);
    auto& entry = cache[sampleRate];

    if (entry == nullptr)
    {
        auto responses = std::make_shared<dsp::ConsoleResponses>();
        responses->input = preparedResponse (BinaryData::cin_wav, BinaryData::cin_wavSize, sampleRate);
        responses->output = preparedResponse (BinaryData::cout_wav, BinaryData::cout_wavSize, sampleRate);
        entry = std::move (responses);
    }

    return entry;
}
} // namespace zerval
