/*
 * Renders two embedded WAV responses at a requested sample rate and keeps the results in one
 * process-wide list. A request first brings the rate into the engine's range, then searches the
 * list under its mutex; only a miss renders the pair and puts it in front. Callers share ownership
 * of a set, so one dropped from the list lives on while somebody holds it.
 */
#include "ConsoleResponseCapture.h"

#include "BinaryData.h"
#include "dsp/Engine.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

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
        // Read after preparing, because resampling to the prepared rate can change the length.
        const int length = convolution.getCurrentIRSize();
        jassert (length > 1);

        // Rounds up to whole blocks, as the loop below hands over full ones: 513 samples take
        // 1024.
        const int total = (length + captureBlock - 1) / captureBlock * captureBlock;
        juce::AudioBuffer<float> buffer (1, total);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);

        // The convolution carries its state from block to block, so the impulse's tail emerges in
        // the later, silent blocks.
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

namespace
{
    struct Cache
    {
        std::mutex mutex;
        std::vector<std::pair<double, std::shared_ptr<const dsp::ConsoleResponses>>>
            entries; ///< newest first
    };

    Cache& cache()
    {
        static Cache c;
        return c;
    }
} // namespace

std::shared_ptr<const dsp::ConsoleResponses> consoleResponsesFor (double sampleRate)
{
    // Outside the engine's rates the resampling loses its meaning or never ends (at 0 Hz).
    if (! dsp::Engine::supportsSampleRate (sampleRate))
        sampleRate = std::isnan (sampleRate)
                         ? dsp::Engine::minSampleRate
                         : std::clamp (sampleRate, dsp::Engine::minSampleRate, dsp::Engine::maxSampleRate);

    auto& c = cache();
    // Held while rendering too: threads asking for the same new rate render it once, but requests
    // for cached rates wait as well.
    const std::lock_guard<std::mutex> lock (c.mutex);
    auto found = std::find_if (c.entries.begin(), c.entries.end(),
        [sampleRate] (const auto& entry) { return entry.first == sampleRate; });

    if (found != c.entries.end())
    {
        // Moves the hit to the front and keeps the others in order: with C found, A B C D becomes
        // C A B D.
        std::rotate (c.entries.begin(), found, found + 1);
        return c.entries.front().second;
    }

    auto responses = std::make_shared<dsp::ConsoleResponses>();
    responses->input = preparedResponse (BinaryData::cin_wav, BinaryData::cin_wavSize, sampleRate);
    responses->output = preparedResponse (BinaryData::cout_wav, BinaryData::cout_wavSize, sampleRate);

    c.entries.emplace (c.entries.begin(), sampleRate, std::move (responses));

    // Cuts from the back, so a fifth rate pushes out the one unused for longest.
    if (c.entries.size() > maxCachedRates)
        c.entries.resize (maxCachedRates);

    return c.entries.front().second;
}

std::vector<double> cachedConsoleResponseRates()
{
    auto& c = cache();
    const std::lock_guard<std::mutex> lock (c.mutex);
    std::vector<double> rates;

    for (const auto& entry : c.entries)
        rates.push_back (entry.first);

    return rates;
}
} // namespace zerval
