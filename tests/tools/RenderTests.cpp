/*
 * Runs the zerval-render program as a child process on small generated audio files and checks its
 * exit status, its messages and the files it leaves. The fixture gives each test a scratch folder
 * and a noise input, `write` encodes further inputs, and `read` decodes both inputs and results to
 * float. Several tests push the decoded input through a processor in this process with the same
 * settings and compare the two sample by sample. Refused command lines are kept in tables of
 * arguments and expected words, which one shared helper runs.
 */
#include "helpers/EngineFixture.h"
#include "tools/RenderSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

using zerval::test::runRender;

namespace
{
/** A scratch folder with a short stereo test signal in several formats. */
class RenderFixture : public testing::Test
{
protected:
    // Runs before each test, so no test sees files left by another. The asserts stop the test at
    // once, since nothing after them can work without the folder.
    void SetUp() override
    {
        // createTempFile only picks an unused name in the system's temporary directory; the folder
        // exists once createDirectory has run.
        folder = juce::File::createTempFile ("zerval-render");
        ASSERT_TRUE (folder.createDirectory());
        // 22050 samples are half a second at 44100 Hz, so a time of 0.3 s lies inside this input
        // and 2 s lies past its end.
        signal = zerval::test::noise (22050, 2, 0.5f, 3);
        // Storing at 24 bits rounds the samples, so a test that compares exactly must take its
        // input from read (wavIn) and not from signal.
        wavIn = write<juce::WavAudioFormat> ("in.wav", signal, 44100.0, 24);
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Encodes the buffer with the given JUCE format and returns the file. The channel count comes
    // from the buffer, so mono and four-channel inputs need no extra argument. Use a new name each
    // time: a JUCE file stream opened on an existing file starts at its end rather than replacing
    // it.
    template <typename Format>
    juce::File write (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate, int bits)
    {
        Format format;
        auto file = folder.getChildFile (name);
        // The writer takes over the released stream. Its destructor, at the end of this function,
        // completes the header and closes the file, so the file is ready to read once the caller
        // has it.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            file.createOutputStream().release(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        EXPECT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    struct Decoded
    {
        juce::AudioBuffer<float> audio;
        double rate = 0;
        unsigned int bits = 0;
        bool isFloat = false;
    };

    // Picks the decoder among JUCE's basic formats and returns the whole file as float samples,
    // along with the rate, bit depth and sample type that the header gave. Integer samples are
    // scaled to the range -1 to 1.
    static Decoded read (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        EXPECT_NE (reader, nullptr);
        // The values follow the order of Decoded's members. The buffer takes its size from the
        // reader, so the read below fills it exactly.
        Decoded result { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples),
            reader->sampleRate, reader->bitsPerSample, reader->usesFloatingPointData };
        reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
        return result;
    }

    // Gives a full path to put on a command line. The file need not exist, which is what output
    // names and the missing-file cases rely on.
    juce::String path (const juce::String& name) const
    {
        return folder.getChildFile (name).getFullPathName();
    }

    juce::File folder, wavIn;
    juce::AudioBuffer<float> signal;
};
} // namespace

// The float file must hold exactly the samples that the processor makes. That needs equal
// settings, rate and block size on both sides, and the same rounded 24-bit input.
TEST_F (RenderFixture, RendersWhatTheProcessorRendersAsFloatWav)
{
    const auto result = runRender ({ "--set", "dtype=2", "--set", "band9id=6", "--set", "band10id=-3",
        "--block", "256", wavIn.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto decoded = read (folder.getChildFile ("out.wav"));
    const auto& rendered = decoded.audio;
    EXPECT_EQ (decoded.rate, 44100.0);
    // The input has 24-bit integer samples, so 32 bits and the float flag show that the output
    // format does not follow the input's.
    EXPECT_EQ (decoded.bits, 32u);
    EXPECT_TRUE (decoded.isFloat);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), signal.getNumSamples());

    // The same settings through the processor directly, from the same 24-bit samples.
    const auto input = read (wavIn).audio;

    auto processor = zerval::test::makeProcessor (44100.0, 256, 2,
        { { "dtype", 2.0f }, { "band9id", 6.0f }, { "band10id", -3.0f } });
    const auto expected = zerval::test::render (*processor, input, 256);
    // No tolerance is needed, because a 32-bit float file stores the processor's samples without
    // rounding.
    EXPECT_EQ (zerval::test::maxAbsDifference (rendered, expected), 0.0f);

    // Rendering again gives the same file.
    ASSERT_EQ (runRender ({ "--set", "dtype=2", "--set", "band9id=6", "--set", "band10id=-3", "--block",
                              "256", wavIn.getFullPathName(), path ("again.wav") })
                   .exitCode,
        0);
    EXPECT_TRUE (folder.getChildFile ("out.wav").hasIdenticalContentTo (folder.getChildFile ("again.wav")));
}

// Rate and channel count must carry over from the input, whatever its format. The samples are only
// checked to be finite, not compared with a reference.
TEST_F (RenderFixture, ReadsAiffAndFlacMonoAndOtherRates)
{
    // The first 8000 samples of the noise's left channel, which last one second at the 8000 Hz
    // used below.
    juce::AudioBuffer<float> mono (1, 8000);
    mono.copyFrom (0, 0, signal, 0, 0, 8000);
    const std::tuple<juce::File, double, int> inputs[] = {
        { write<juce::AiffAudioFormat> ("in.aiff", signal, 96000.0, 16), 96000.0, 2 },
        { write<juce::FlacAudioFormat> ("in.flac", mono, 8000.0, 16), 8000.0, 1 },
    };

    for (auto& [file, rate, channels] : inputs)
    {
        // Both inputs have the stem "in", so the full name is kept: in.aiff.wav and in.flac.wav do
        // not collide.
        const auto out = path (file.getFileName() + ".wav");
        const auto result = runRender ({ "--set", "dtype=0", file.getFullPathName(), out });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = read (juce::File (out));
        EXPECT_EQ (rendered.rate, rate);
        EXPECT_TRUE (rendered.isFloat);
        EXPECT_EQ (rendered.audio.getNumChannels(), channels);
        EXPECT_TRUE (zerval::test::allFinite (rendered.audio));
    }
}

// The preset sets band10id to -10 and the command line sets it back to 0. If the preset were
// applied last, the result would be 10 dB quieter than the reference and the comparison would
// fail.
TEST_F (RenderFixture, PresetAppliesBeforeSettings)
{
    ZervalAudioProcessor donor;
    zerval::test::setParam (donor, "dtype", 1.0f);
    zerval::test::setParam (donor, "band12id", 9.0f);
    zerval::test::setParam (donor, "band10id", -10.0f);
    juce::MemoryBlock blob;
    donor.getStateInformation (blob);
    // The preset file is the processor's saved state, byte for byte, with nothing added around it.
    const auto preset = folder.getChildFile ("mine.qxp");
    ASSERT_TRUE (preset.replaceWithData (blob.getData(), blob.getSize()));

    ASSERT_EQ (runRender ({ "--preset", preset.getFullPathName(), "--set", "band10id=0",
                              wavIn.getFullPathName(), path ("preset.wav") })
                   .exitCode,
        0);

    const auto rendered = read (folder.getChildFile ("preset.wav")).audio;
    const auto input = read (wavIn).audio;

    // band10id is left out here because its default is already 0, the value that --set must
    // restore. The other two values can reach the render only through the preset.
    auto processor =
        zerval::test::makeProcessor (44100.0, 512, 2, { { "dtype", 1.0f }, { "band12id", 9.0f } });
    EXPECT_LT (zerval::test::maxAbsDifference (rendered, zerval::test::render (*processor, input, 512)),
        1e-6f);
}

// Each case has one fault and must be refused before any output appears. The five files counted at
// the end are in.wav, text.wav, bad.qxp, quad.wav and slow.wav; a new input file in this test
// changes that number.
TEST_F (RenderFixture, BadInputGetsOneLineExitTwoAndNoOutput)
{
    folder.getChildFile ("text.wav").replaceWithText ("not audio");
    folder.getChildFile ("bad.qxp").replaceWithText ("VC2! but not really");
    juce::AudioBuffer<float> four (4, 100);
    four.clear();
    const auto quad = write<juce::WavAudioFormat> ("quad.wav", four, 44100.0, 16);
    // The same noise labelled as 4000 Hz, so that the rate in the header is the only thing wrong
    // with the file.
    const auto slow = write<juce::WavAudioFormat> ("slow.wav", signal, 4000.0, 16);
    const auto in = wavIn.getFullPathName();
    const auto out = path ("out.wav");

    // The second item must appear somewhere in the message, so the rest of the wording can change
    // freely. Where a number is given, as in "650 to 22000", the range must be reported too.
    const zerval::test::Refusal cases[] = {
        { { path ("missing.wav"), out }, "not found" },
        { { path ("text.wav"), out }, "cannot read input" },
        { { quad.getFullPathName(), out }, "4 channels" },
        { { slow.getFullPathName(), out }, "sample rate" },
        { { "--set", "band99id=3", in, out }, "unknown parameter ID 'band99id'" },
        { { "--set", "band1id=100", in, out }, "out of range (650 to 22000)" },
        { { "--set", "band8id=loud", in, out }, "not a number" },
        { { "--set", "dtype=1.5", in, out }, "whole number" },
        { { "--preset", path ("bad.qxp"), in, out }, "not a valid preset" },
        { { "--preset", path ("none.qxp"), in, out }, "cannot read preset" },
        { { "--block", "0", in, out }, "--block" },
        { { in, in }, "same as the input" },
        { { in, path ("no/such/folder/out.wav") }, "output folder does not exist" },
        { juce::StringArray (in), "expected INPUT and OUTPUT" },
        { { "--frobnicate", in, out }, "unknown option" },
    };

    zerval::test::expectRefusedInOneLine (cases, juce::File (out));

    // Nothing half-written either: the folder holds only what the test put there.
    EXPECT_EQ (folder.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
        5);
    // The count above skips hidden files, so a temporary file with a leading dot is looked for
    // separately.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST_F (RenderFixture, UnwritableOutputIsReported)
{
    // A read-only folder stops an ordinary user; /proc stops root too.
    auto locked = folder.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    locked.setReadOnly (true);

    for (auto target : { locked.getChildFile ("out.wav"), juce::File ("/proc/zerval-render-test.wav") })
    {
        // Permission bits do not hold root back, so under root the locked folder would accept the
        // file and only the /proc target can be tested.
        if (target.getParentDirectory() == locked && geteuid() == 0)
            continue;

        const auto result = runRender ({ wavIn.getFullPathName(), target.getFullPathName() });
        EXPECT_EQ (result.exitCode, 2) << target.getFullPathName();
        EXPECT_TRUE (result.output.contains ("cannot write")) << result.output;
        EXPECT_FALSE (target.exists());
    }

    // Write permission returns before TearDown, which needs it to delete anything left inside. The
    // loop uses only EXPECT checks, so this line is reached even when one of them fails.
    locked.setReadOnly (false);
}

// Each line gives the index, ID, quoted name, minimum, maximum and default. Indices start at 0, so
// the 24 lines end at 23: 14 knobs, 8 switches, the distortion type and oversampling.
TEST (RenderCommand, ListsEveryParameterWithEffectiveDefaults)
{
    const auto result = runRender ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0);
    juce::StringArray lines;
    // Trimming first keeps the final line break from adding an empty line to the count.
    lines.addLines (result.output.trim());
    ASSERT_EQ (lines.size(), 24);
    EXPECT_EQ (lines[0], "0 band1id \"Low Pass Cutoff Frequency\" 650 22000 22000");
    EXPECT_EQ (lines[4], "4 band15d \"Band 3 Cutoff Frequency\" 800 18000 800");
    EXPECT_EQ (lines[9], "9 band10id \"Master Gain\" -72 12 0");
    EXPECT_EQ (lines[22], "22 dtype \"Distortion Type\" 0 2 0");
    EXPECT_EQ (lines[23], "23 oversampling \"Oversampling\" 0 2 0");
}

// A list or help text that does not reach its destination (a full disk, say)
// fails the command with the reason, as a failed render does.
TEST (RenderCommand, TextThatCannotBeWrittenFailsTheCommand)
{
    const auto errors = juce::File::createTempFile ("zerval-render-errors");

    for (auto option : { "--list-params", "--help" })
    {
        // A shell is used because runRender always connects standard output to a pipe, while here
        // it must be /dev/full, where every write fails as on a full disk. The quotes keep paths
        // with spaces whole, and 2> empties the error file for each option.
        const auto command = juce::String ("'") + ZERVAL_RENDER_PATH + "' " + option + " > /dev/full 2> '"
                             + errors.getFullPathName() + "'";
        // The value is a wait status, not an exit code, so it is unpacked with the W macros below.
        const int status = std::system (command.toRawUTF8());
        ASSERT_TRUE (WIFEXITED (status)) << option;
        EXPECT_EQ (WEXITSTATUS (status), 2) << option;
        const auto message = errors.loadFileAsString();
        EXPECT_TRUE (
            message.startsWith ("zerval-render: cannot write to standard output (no space left on device)"))
            << option << ": " << message;
    }

    errors.deleteFile();
}

TEST_F (RenderFixture, AtChangesAParameterAtItsSampleWhateverTheBlockSize)
{
    // Half a second of noise; the master gain drops 20 dB at 0.25 s and the mode changes at 0.3 s.
    const auto input = read (wavIn).audio;
    // 0.25 × 44100 = 11025 and 0.3 × 44100 = 13230. Neither is a multiple of 512, 100 or 4096, so
    // each change falls inside a block of the requested size.
    const int at = 11025, modeAt = 13230;

    for (auto block : { "512", "100", "4096" })
    {
        const auto out = path (juce::String ("at-") + block + ".wav");
        // The later change is given first on purpose: times decide the order, not places on the
        // command line.
        const auto result = runRender ({ "--at", "0.3", "dtype=2", "--at", "0.25", "band10id=-20", "--block",
            block, wavIn.getFullPathName(), out });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        // The same through the processor, with the changes made between blocks at those samples.
        auto processor = zerval::test::makeProcessor (44100.0, 512, 2);
        juce::AudioBuffer<float> expected (input);
        juce::MidiBuffer midi;
        const std::pair<int, int> spans[] = { { 0, at }, { at, modeAt }, { modeAt, input.getNumSamples() } };

        for (auto [from, to] : spans)
        {
            if (from == at)
                zerval::test::setParam (*processor, "band10id", -20.0f);
            if (from == modeAt)
                zerval::test::setParam (*processor, "dtype", 2.0f);

            // Blocks restart at each change, so the first span is 21 blocks of 512 and one of 273.
            // The reference keeps to 512 for every --block value.
            for (int start = from; start < to; start += 512)
            {
                // The view points into expected's own memory, so processBlock replaces the samples
                // there and nothing has to be copied back.
                juce::AudioBuffer<float> view (expected.getArrayOfWritePointers(), 2, start,
                    juce::jmin (512, to - start));
                processor->processBlock (view, midi);
            }
        }

        EXPECT_EQ (zerval::test::maxAbsDifference (read (juce::File (out)).audio, expected), 0.0f) << block;
    }
}

TEST_F (RenderFixture, AtSweepsAFrequencyWithoutZipperNoise)
{
    // A 300 Hz tone under a +12 dB low shelf whose corner a host moves every 10 ms, from 650 Hz
    // down to 80 Hz: the tone's level falls by 12 dB. Coefficients that jumped with each host
    // value would click at every step; gliding ones leave nothing above a few kHz.
    const double rate = 44100.0;
    const auto tone = zerval::test::sine (300.0, rate, (int) rate, 2, 0.5f);
    const auto in = write<juce::WavAudioFormat> ("tone.wav", tone, rate, 32);

    juce::StringArray args { "--set", "band8id=12", "--set", "dtype=1" };
    // 51 changes, from 0.2 s to 0.7 s.
    for (int step = 0; step <= 50; ++step)
    {
        // Equal ratios rather than equal differences: step 0 gives 650 Hz, step 25 about 228 Hz
        // and step 50 gives 80 Hz.
        const double hz = 650.0 * std::pow (80.0 / 650.0, step / 50.0);
        args.addArray ({ "--at", juce::String (0.2 + 0.01 * step), "band2id=" + juce::String (hz, 2) });
    }
    args.addArray ({ in.getFullPathName(), path ("sweep.wav") });

    const auto result = runRender (args);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto out = read (folder.getChildFile ("sweep.wav")).audio;

    // Everything above 4 kHz: a fourth-order Butterworth high-pass in double precision.
    using C = juce::dsp::IIR::Coefficients<double>;
    juce::dsp::IIR::Filter<double> hp1 (C::makeHighPass (rate, 4000.0, 0.5411961)),
        hp2 (C::makeHighPass (rate, 4000.0, 1.3065630));
    double zipper = 0.0;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const double v = hp2.processSample (hp1.processSample ((double) out.getSample (0, i)));
        // Sample 4410 is at 0.1 s and the first change at 0.2 s, so skipping the start misses no
        // step of the sweep.
        if (i > 4410) // after the filter's own start
            zipper = std::max (zipper, std::abs (v));
    }

    EXPECT_LT (zipper, 1e-4) << "high-frequency peak " << zipper;
    // This window starts at 0.8 s, after the last change, and allows a peak of 0.6. With the full
    // 12 dB the tone would peak near 2.
    EXPECT_LT (out.getMagnitude (0, 35280, 4410), 0.5f * 1.2f); // the shelf really moved away
    // From 0.1 s to 0.2 s, before the sweep, the peak must exceed 1.25. Without this check, a
    // shelf that never boosted would pass the test.
    EXPECT_GT (out.getMagnitude (0, 4410, 4410), 0.5f * 2.5f);
}

// --at takes two arguments, so in the first case the input path is read as the ID=VALUE part and
// refused for its form. 1e300 is a finite double and gets the range message, while 1e400 overflows
// a double and counts as no number.
TEST_F (RenderFixture, BadAtArgumentsGetTheSameOneLineErrorsAsSet)
{
    const auto in = wavIn.getFullPathName();
    const auto out = path ("out.wav");

    const zerval::test::Refusal cases[] = {
        { { "--at", "1", in, out }, "expects ID=VALUE" },
        { { in, out, "--at", "0.1" }, "--at needs SECONDS ID=VALUE" },
        { { "--at", "-1", "band10id=0", in, out }, "not a number of seconds" },
        { { "--at", "soon", "band10id=0", in, out }, "not a number of seconds" },
        { { "--at", "0.1", "band99id=3", in, out }, "unknown parameter ID 'band99id'" },
        { { "--at", "0.1", "band1id=100", in, out }, "out of range (650 to 22000)" },
        { { "--at", "0.1", "band8id=loud", in, out }, "not a number" },
        { { "--at", "0.1", "dtype=1.5", in, out }, "whole number" },
        { { "--at", "0.1", "band8id", in, out }, "--at expects ID=VALUE" },
        { { "--at", "2", "band8id=3", in, out }, "past the end of the input" },
        // Times whose sample number would not be a number: refused before the input is read,
        // not applied at the start.
        { { "--at", "1e300", "band10id=-72", in, out }, "time '1e300' for --at is beyond 10000000 seconds" },
        { { "--at", "10000000.5", "band10id=-72", in, out }, "is beyond 10000000 seconds" },
        { { "--at", "1e400", "band10id=-72", in, out }, "not a number of seconds" },
        { { "--at", "inf", "band10id=-72", in, out }, "not a number of seconds" },
        { { "--at", "nan", "band10id=-72", in, out }, "not a number of seconds" },
    };

    zerval::test::expectRefusedInOneLine (cases, juce::File (out));
}
