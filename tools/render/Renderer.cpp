#include "Renderer.h"

#include "PluginProcessor.h"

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
        if (! options.input.existsAsFile())
            return "input file not found: " + options.input.getFullPathName();

        if (options.output.isDirectory())
            return "output is a directory: " + options.output.getFullPathName();

        const auto resolvedInput = options.input.getLinkedTarget();
        const auto resolvedOutput =
            options.output.exists() ? options.output.getLinkedTarget() : options.output;

        if (resolvedInput == resolvedOutput || options.input == options.output)
            return "output file is the same as the input: " + options.output.getFullPathName();

        const auto folder = options.output.getParentDirectory();

        if (! folder.isDirectory())
            return "output folder does not exist: " + folder.getFullPathName();

        if (! folder.hasWriteAccess())
            return "cannot write to the output folder: " + folder.getFullPathName();

        return {};
    }

    juce::String loadPreset (ZervalAudioProcessor& processor, const juce::File& presetFile)
    {
        juce::MemoryBlock blob;

        if (! presetFile.existsAsFile() || ! presetFile.loadFileAsData (blob))
            return "cannot read preset file: " + presetFile.getFullPathName();

        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        if (xml == nullptr || ! xml->hasTagName (processor.parameters.state.getType()))
            return "not a valid preset file: " + presetFile.getFullPathName();

        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        return {};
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

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

    if (reader == nullptr)
        return "cannot read input (not a WAV, AIFF or FLAC file): " + options.input.getFullPathName();

    const int numChannels = (int) reader->numChannels;
    const double rate = reader->sampleRate;

    if (numChannels < 1 || numChannels > 2)
        return "unsupported input: " + juce::String (numChannels) + " channels (mono or stereo only)";

    if (rate < minimumRate || rate > maximumRate)
        return "unsupported input sample rate " + juce::String (rate) + " Hz (8000 to 192000 Hz)";

    ZervalAudioProcessor processor;
    processor.setPlayConfigDetails (numChannels, numChannels, rate, options.blockSize);

    if (options.preset != juce::File())
        if (auto error = loadPreset (processor, options.preset); error.isNotEmpty())
            return error;

    auto setParameter = [&processor] (const juce::String& id, float value)
    {
        auto* param = processor.parameters.getParameter (id);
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
        if (sampleOf (change) > reader->lengthInSamples)
            return "--at " + juce::String (change.seconds) + " is past the end of the input ("
                   + juce::String ((double) reader->lengthInSamples / rate, 3) + " s)";

    if (! processor.prepareForOfflineRendering (rate, options.blockSize))
        return "internal error: the console impulse responses did not load";

    juce::TemporaryFile temp (options.output, juce::TemporaryFile::useHiddenFile);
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
        const auto total = reader->lengthInSamples;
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

            if (! reader->read (&block, 0, (int) n, position, true, numChannels > 1))
                return "error reading input: " + options.input.getFullPathName();

            processor.processBlock (block, midi);

            if (! writer->writeFromAudioSampleBuffer (block, 0, (int) n))
                return "error writing output file: " + options.output.getFullPathName();

            progress.show (position + n, total);
        }

        progress.finish();

        if (! writer->flush())
            return "error writing output file: " + options.output.getFullPathName();
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return "cannot move the rendered file into place: " + options.output.getFullPathName();

    return {};
}
} // namespace zerval::render
