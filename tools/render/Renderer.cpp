/*
 * Renders one audio file through the equaliser, block by block, into a temporary output that takes
 * the target's place only once it is complete. renderFile checks the paths and the input format,
 * sets up the processor with the preset and then the settings, and only then creates the output.
 * Each block is read, processed in place and written from the same memory. Errors travel as
 * returned strings, empty meaning success, and an early return leaves the temporary file to its
 * destructor.
 */
#include "Renderer.h"

#include "AudioInput.h"
#include "PluginProcessor.h"
#include "TemporaryOutput.h"
#include "files/RegularFile.h"
#include "state/StateBlobCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace zerval::render
{
namespace
{
    constexpr double minimumRate = 8000.0;
    constexpr double maximumRate = 192000.0;
    constexpr double progressAfterSeconds = 5.0;

    juce::String describe (int code) { return juce::String (std::strerror (code)).toLowerCase(); }

    /** Why the file system cannot hold a file at this path, or an empty string. */
    juce::String checkName (const juce::File& output)
    {
        const auto path = output.getFullPathName();
        struct stat info;

        if (::lstat (path.toRawUTF8(), &info) != 0 && errno == ENAMETOOLONG)
            return describe (ENAMETOOLONG);

        // The limit is in bytes, not characters: a name of 200 two-byte letters takes 400 bytes.
        // pathconf gives -1 when there is no limit or it cannot tell, and the check is then
        // skipped.
        const auto nameBytes = (long) output.getFileName().getNumBytesAsUTF8();
        const auto limit =
            ::pathconf (output.getParentDirectory().getFullPathName().toRawUTF8(), _PC_NAME_MAX);

        if (limit > 0 && nameBytes > limit)
            return describe (ENAMETOOLONG);

        return {};
    }

    /** Where the output goes: the path itself, or the file that its symbolic links lead to,
        which is replaced while the links stay. A link to nothing is refused, so that a link
        never makes a file where none was. Empty, or a message. */
    juce::String resolveOutput (const juce::File& output, juce::File& resolved)
    {
        const auto path = output.getFullPathName();
        // Set first so that a path that is no link, or does not exist yet, is used as given.
        resolved = output;
        struct stat info;

        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return {};

        // Opened as any program opens a file, so the kernel's rules on following links (in
        // shared sticky folders, say) apply.
        const int fd = ::open (path.toRawUTF8(), O_PATH | O_CLOEXEC);

        if (fd < 0)
            return errno == ENOENT ? "output is a symbolic link to a missing file: " + path
                                   : "cannot write output file: " + path + " (" + describe (errno) + ")";

        // The entry under /proc/self/fd names what the descriptor has open, so the whole chain of
        // links is already followed. The extra byte and the zero fill keep the text terminated, as
        // readlink adds no terminator. realpath steps in where /proc gives nothing.
        char target[PATH_MAX + 1] = {};
        const auto procPath = "/proc/self/fd/" + juce::String (fd);
        auto length = ::readlink (procPath.toRawUTF8(), target, PATH_MAX);

        if (length <= 0 && ::realpath (path.toRawUTF8(), target) != nullptr)
            length = (ssize_t) std::strlen (target);

        // Saved before close, which may change errno.
        const int error = errno;
        ::close (fd);

        if (length <= 0)
            return "cannot write output file: " + path + " (" + describe (error) + ")";

        resolved = juce::File (juce::String::fromUTF8 (target, (int) length));
        return {};
    }

    /** Checks the files; output becomes the file to write (see resolveOutput). */
    juce::String checkPaths (const RenderOptions& options, juce::File& output)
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

        // Before anything is rendered: the name is all that the final rename needs.
        if (auto reason = checkName (options.output); reason.isNotEmpty())
            return "cannot write output file: " + outputPath + " (" + reason + ")";

        if (options.output.isDirectory())
            return "output is a directory: " + outputPath;

        if (auto error = resolveOutput (options.output, output); error.isNotEmpty())
            return error;

        // Identities, not path texts: links, linked folders and hard links all lead to the
        // same file.
        if (const auto identity = files::identityOf (output))
        {
            // Without this the finished render would replace its own source.
            if (identity == files::identityOf (options.input))
                return "output file is the same as the input: " + outputPath;

            if (options.preset != juce::File() && identity == files::identityOf (options.preset))
                return "output file is the same as the preset: " + outputPath;

            if (auto reason = files::checkRegularFile (output); reason.isNotEmpty())
                return "cannot replace output " + outputPath + ": " + reason;
        }

        // Taken from the resolved path, because the temporary file is made in that folder and
        // named there. For /a/out.wav linking to /b/real.wav it is /b.
        const auto folder = output.getParentDirectory();

        if (! folder.isDirectory())
            return "output folder does not exist: " + folder.getFullPathName();

        if (! folder.hasWriteAccess())
            return "cannot write to the output folder: " + folder.getFullPathName();

        return {};
    }

    // fileRead separates a file that could not be read from one whose content was refused.
    juce::String loadPreset (state::StateStore& store, const juce::File& presetFile)
    {
        const auto restored = store.restoreFile (presetFile);

        if (restored.result.wasOk())
            return {};

        return (restored.fileRead ? "not a valid preset file: " : "cannot read preset file: ")
               + presetFile.getFullPathName() + " (" + restored.result.getErrorMessage() + ")";
    }

    // Draws a bar of 50 columns on stderr, one for every two percent, and redraws the same line
    // through the leading carriage return. It prints only when the percentage changes. At 37
    // percent it shows 18 marks and 32 spaces.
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
            // lastPercent is still -1 if nothing was drawn, and no stray newline appears then.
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
    juce::File outputFile;

    if (auto error = checkPaths (options, outputFile); error.isNotEmpty())
        return error;

    const auto outputPath = options.output.getFullPathName();
    juce::String inputError;
    auto inputStream = openRegularFile (options.input, inputError);

    if (inputStream == nullptr)
        return "cannot read input " + options.input.getFullPathName() + ": " + inputError;

    auto input = AudioInput::open (std::move (inputStream), inputError);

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

    // Takes the value in the parameter's own units and converts it, as the host call wants 0 to 1.
    // The pointer is used unchecked, so id has to be one the processor knows; parseSetting has
    // looked up the IDs from the command line.
    auto setParameter = [&processor] (const juce::String& id, float value)
    {
        auto* param = processor.getValueTreeState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    };

    // Done after the preset so that these values win over it; with a repeated ID the last one
    // stays.
    for (auto& [id, value] : options.settings)
        setParameter (id, value);

    // Automation in time order (changes at one time in the order given), each at its sample.
    // Times are bounded by the parser, so the sample numbers fit.
    auto automation = options.automation;
    std::stable_sort (automation.begin(), automation.end(),
        [] (const TimedSetting& a, const TimedSetting& b) { return a.seconds < b.seconds; });
    // Rounds to the nearest sample: 0.25 s at 44100 Hz is 11025, and 0.00001 s (0.441) is 0.
    const auto sampleOf = [rate] (const TimedSetting& s)
    { return (juce::int64) std::llround (s.seconds * rate); };

    // Checked before any output is created. A change exactly at the end passes, but the render
    // loop stops before it, so it touches no sample.
    for (auto& change : automation)
        if (sampleOf (change) > input->getLengthInSamples())
            return "--at " + juce::String (change.seconds) + " is past the end of the input ("
                   + juce::String ((double) input->getLengthInSamples() / rate, 3) + " s)";

    if (! processor.prepareForOfflineRendering (rate, options.blockSize))
        return "internal error: the console impulse responses did not load";

    // Declared outside the block below because the stream keeps a reference to it and reports
    // write failures to it, so it has to outlive the stream.
    TemporaryOutput temp (outputFile);

    if (temp.getError().isNotEmpty())
        return "cannot write output file: " + outputPath + " (" + temp.getError() + ")";

    const auto writeFailure = [&temp, &outputPath]
    {
        const auto& reason = temp.getWriteError();
        return "error writing output file: " + outputPath + (reason.isEmpty() ? "" : " (" + reason + ")");
    };

    const auto total = input->getLengthInSamples();
    juce::int64 expectedBytes = 0;

    {
        auto stream = temp.createStream();

        if (stream == nullptr)
            return "cannot write output file: " + outputPath;

        auto* rawStream = stream.get();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (rawStream, rate, (unsigned int) numChannels, 32, {}, 0));

        if (writer == nullptr)
            return "cannot write output file: " + outputPath;

        stream.release(); // the writer owns the stream now

        // The header has one size whatever follows (the writer pads it for RF64).
        expectedBytes = rawStream->getPosition() + total * numChannels * (juce::int64) sizeof (float);

        juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
        juce::MidiBuffer midi;
        ProgressBar progress (showProgress && total > (juce::int64) (progressAfterSeconds * rate));

        size_t nextChange = 0;

        // n is set in the body and added in the loop step. With 512-sample blocks and a change due
        // at 700, the blocks run 0 to 512, 512 to 700 and 700 to 1212.
        for (juce::int64 position = 0, n = 0; position < total; position += n)
        {
            // Applies every change that is due, including several at one sample, before the block
            // is processed. The next one then lies beyond position, so the block holds at least
            // one sample and the loop moves on.
            for (; nextChange < automation.size() && sampleOf (automation[nextChange]) <= position;
                 ++nextChange)
                setParameter (automation[nextChange].id, automation[nextChange].value);

            // A block ends early where the next change is due.
            auto end = juce::jmin (position + options.blockSize, total);
            if (nextChange < automation.size())
                end = juce::jmin (end, sampleOf (automation[nextChange]));

            n = end - position;
            // A view of the first n samples in buffer, so a short block exposes no leftover
            // samples from the one before.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, 0, (int) n);

            if (juce::String readError; ! input->read (block, (int) n, position, readError))
            {
                // Ends the bar's line so that the error message starts on its own.
                progress.finish();
                return "error reading input (" + readError + "): " + options.input.getFullPathName();
            }

            processor.processBlock (block, midi);

            if (! writer->writeFromAudioSampleBuffer (block, 0, (int) n))
            {
                progress.finish();
                return writeFailure();
            }

            progress.show (position + n, total);
        }

        progress.finish();
    } // the writer completes the header, and the stream writes what it holds

    // Has to follow the block above: destroying the stream flushes its buffer, and a failure there
    // shows only in the write error that this call looks at. It also compares the file's size with
    // expectedBytes, carries over a replaced file's permissions and syncs the data.
    if (! temp.finishWriting (expectedBytes))
        return writeFailure();

    // A failed rename or link is reported through getError, not through getWriteError as above.
    if (! temp.commit())
        return "cannot move the rendered file into place: " + outputPath + " (" + temp.getError() + ")";

    return {};
}
} // namespace zerval::render
