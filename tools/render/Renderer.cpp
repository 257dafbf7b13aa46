#include "Renderer.h"

#include "AudioInput.h"
#include "PluginProcessor.h"
#include "TemporaryOutput.h"
#include "files/RegularFile.h"
#include "state/StateBlobCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace zerval::render
{
namespace
{
    constexpr double minimumRate = 8000.0;
    constexpr double maximumRate = 192000.0;
    constexpr double progressAfterSeconds = 5.0;

    juce::String checkPaths (const RenderOptions& options)
    {
        const auto inputPath = options.input.getFullPathName();

        if (! options.input.exists())
            return "input file not found: " + inputPath;

        if (auto reason = files::checkRegularFile (options.input); reason.isNotEmpty())
            return "cannot read input " + inputPath + ": " + reason;

        if (options.preset != juce::File())
            if (auto reason = files::checkRegularFile (options.preset, (juce::int64) state::maxStateBytes);
                reason.isNotEmpty())
                return "cannot read preset file: " + options.preset.getFullPathName() + " (" + reason + ")";

        const auto outputPath = options.output.getFullPathName();

        if (options.output.isDirectory())
            return "output is a directory: " + outputPath;

        // Identities, not path texts: links, linked folders and hard links all lead to the
        // same file.
        if (const auto output = files::identityOf (options.output))
        {
            if (output == files::identityOf (options.input))
                return "output file is the same as the input: " + outputPath;

            if (options.preset != juce::File() && output == files::identityOf (options.preset))
                return "output file is the same as the preset: " + outputPath;

            if (auto reason = files::checkRegularFile (options.output); reason.isNotEmpty())
                return "cannot replace output " + outputPath + ": " + reason;
        }

        const auto folder = options.output.getParentDirectory();

        if (! folder.isDirectory())
            return "output folder does not exist: " + folder.getFullPathName();

        if (! folder.hasWriteAccess())
            return "cannot write to the output folder: " + folder.getFullPathName();

        return {};
    }

    juce::String loadPreset (state::StateStore& store, const juce::File& presetFile)
    {
        const auto restored = store.restoreFile (presetFile);

        if (restored.result.wasOk())
            return {};

        return (restored.fileRead ? "not a valid preset file: " : "cannot read preset file: ")
               + presetFile.getFullPathName() + " (" + restored.result.getErrorMessage() + ")";
    }

    class ProgressBar
    {
    public:
        explicit ProgressBar (bool enabled)
            : active (enabled)
        {
        }

        void show (juce::int64 done, juce::int64 total)
        {
            if (! active || total <= 0)
                return;

            const int percent = (int) (100 * done / total);

            if (percent == lastPercent)
                return;

            lastPercent = percent;
            const int filled = percent / 2;
            std::cerr << "\r[" << std::string ((size_t) filled, '#')
                      << std::string ((size_t) (50 - filled), ' ') << "] " << percent << "%" << std::flush;
        }

        void finish()
        {
            if (active && lastPercent >= 0)
                std::cerr << "\n";
        }

    private:
        bool active;
        int lastPercent = -1;
    };
} // namespace

juce::String renderFile (const RenderOptions& options, bool showProgress)
{
    if (auto error = checkPaths (options); error.isNotEmpty())
        return error;

    juce::String inputError;
    auto input = AudioInput::open (options.input.createInputStream(), inputError);

    if (input == nullptr)
        return "cannot read input (" + inputError + "): " + options.input.getFullPathName();

    const int numChannels = input->getNumChannels();
    const double rate = input->getSampleRate();

    if (numChannels < 1 || numChannels > 2)
        return "unsupported input: " + juce::String (numChannels) + " channels (mono or stereo only)";

    if (rate < minimumRate || rate > maximumRate)
        return "unsupported input sample rate " + juce::String (rate) + " Hz (8000 to 192000 Hz)";

    ZervalAudioProcessor processor;
    processor.setPlayConfigDetails (numChannels, numChannels, rate, options.blockSize);

    if (options.preset != juce::File())
        if (auto error = loadPreset (processor.getStateStore(), options.preset); error.isNotEmpty())
            return error;

    auto setParameter = [&processor] (const juce::String& id, float value)
    {
        auto* param = processor.getValueTreeState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    };

    for (auto& [id, value] : options.settings)
        setParameter (id, value);

    // Automation in time order (changes at one time in the order given), each at its sample.
    auto automation = options.automation;
    std::stable_sort (automation.begin(), automation.end(),
        [] (const TimedSetting& a, const TimedSetting& b) { return a.seconds < b.seconds; });
    const auto sampleOf = [rate] (const TimedSetting& s)
    { return (juce::int64) std::llround (s.seconds * rate); };

    for (auto& change : automation)
        if (sampleOf (change) > input->getLengthInSamples())
            return "--at " + juce::String (change.seconds) + " is past the end of the input ("
                   + juce::String ((double) input->getLengthInSamples() / rate, 3) + " s)";

    if (! processor.prepareForOfflineRendering (rate, options.blockSize))
        return "internal error: the console impulse responses did not load";

    TemporaryOutput temp (options.output);

    if (temp.getError().isNotEmpty())
        return "cannot write output file: " + options.output.getFullPathName() + " (" + temp.getError() + ")";

    {
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
            return "cannot write output file: " + options.output.getFullPathName();

        std::unique_ptr<juce::OutputStream> streamForWriter (std::move (stream));
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            streamForWriter.get(), rate, (unsigned int) numChannels, 32, {}, 0));

        if (writer == nullptr)
            return "cannot write output file: " + options.output.getFullPathName();

        streamForWriter.release(); // the writer owns the stream now

        juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
        juce::MidiBuffer midi;
        const auto total = input->getLengthInSamples();
        ProgressBar progress (showProgress && total > (juce::int64) (progressAfterSeconds * rate));

        size_t nextChange = 0;

        for (juce::int64 position = 0, n = 0; position < total; position += n)
        {
            for (; nextChange < automation.size() && sampleOf (automation[nextChange]) <= position;
                 ++nextChange)
                setParameter (automation[nextChange].id, automation[nextChange].value);

            // A block ends early where the next change is due.
            auto end = juce::jmin (position + options.blockSize, total);
            if (nextChange < automation.size())
                end = juce::jmin (end, sampleOf (automation[nextChange]));

            n = end - position;
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, 0, (int) n);

            if (juce::String readError; ! input->read (block, (int) n, position, readError))
                return "error reading input (" + readError + "): " + options.input.getFullPathName();

            processor.processBlock (block, midi);

            if (! writer->writeFromAudioSampleBuffer (block, 0, (int) n))
                return "error writing output file: " + options.output.getFullPathName();

            progress.show (position + n, total);
        }

        progress.finish();

        if (! writer->flush())
            return "error writing output file: " + options.output.getFullPathName();
    }

    if (! temp.commit())
        return "cannot move the rendered file into place: " + options.output.getFullPathName() + " ("
               + temp.getError() + ")";

    return {};
}
} // namespace zerval::render
