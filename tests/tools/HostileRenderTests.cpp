#include "helpers/EngineFixture.h"
#include "tools/RenderSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using zerval::test::runRender;

namespace
{
void appendLE (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** A plain RIFF WAV: format tag, layout, the declared data size, the bytes present and the rate;
    the data chunk first if asked. */
juce::MemoryBlock wavFile (int formatTag, int channels, int bits, juce::uint32 declaredDataBytes,
    size_t presentDataBytes, juce::uint32 rate = 44100, bool dataFirst = false)
{
    const int blockAlign = channels * ((bits + 7) / 8);
    juce::MemoryOutputStream format, data;
    format.write ("fmt ", 4);
    appendLE (format, 16, 4);
    appendLE (format, (juce::uint32) formatTag, 2);
    appendLE (format, (juce::uint32) channels, 2);
    appendLE (format, rate, 4);
    appendLE (format, (juce::uint32) (rate * (juce::uint32) blockAlign), 4);
    appendLE (format, (juce::uint32) blockAlign, 2);
    appendLE (format, (juce::uint32) bits, 2);
    data.write ("data", 4);
    appendLE (data, declaredDataBytes, 4);

    juce::Random random (7);
    for (size_t i = 0; i < presentDataBytes; ++i)
        data.writeByte ((char) random.nextInt (256));

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    appendLE (out, (juce::uint32) (36 + presentDataBytes), 4);
    out.write ("WAVE", 4);
    out << (dataFirst ? data : format).getMemoryBlock() << (dataFirst ? format : data).getMemoryBlock();
    return out.getMemoryBlock();
}

/** A rate as AIFF stores it: an 80-bit extended float. */
void appendExtended (juce::MemoryOutputStream& out, double value)
{
    int exponent = 0;
    const double fraction =
        std::frexp (value, &exponent); // value = fraction * 2^exponent, fraction in [0.5, 1)
    const auto mantissa = value == 0.0 ? (juce::uint64) 0 : (juce::uint64) std::ldexp (fraction, 64);
    out.writeShortBigEndian ((short) (value == 0.0 ? 0 : 16383 + exponent - 1));
    out.writeInt64BigEndian ((juce::int64) mantissa);
}

/** An AIFC file whose common chunk names the given compression type. */
juce::MemoryBlock aifcFile (const char* compression, int bits, int frames, int channels = 2,
    double rate = 44100.0)
{
    const int dataBytes = channels * frames * bits / 8;
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 12 + 32 + 16 + dataBytes);
    out.write ("AIFCFVER", 8);
    out.writeIntBigEndian (4);
    out.writeIntBigEndian ((int) 0xa2805140);
    out.write ("COMM", 4);
    out.writeIntBigEndian (24);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bits);
    appendExtended (out, rate);
    out.write (compression, 4);
    out.writeShort (0); // empty name, padded
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + dataBytes);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);

    for (int i = 0; i < dataBytes; ++i)
        out.writeByte (0);

    return out.getMemoryBlock();
}

/** A stereo AIFC file whose common chunk holds these ten bytes as its rate. */
juce::MemoryBlock withAiffRate (const char* extended)
{
    auto bytes = aifcFile ("NONE", 16, 1000);
    bytes.copyFrom (extended, 40, 10); // after FORM, AIFC, FVER and COMM's channels, frames and bits
    return bytes;
}

class HostileRender : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("zerval-hostile");
        ASSERT_TRUE (folder.createDirectory());
        in = folder.getChildFile ("in.wav");
        write<juce::WavAudioFormat> (in, zerval::test::noise (4410, 2, 0.5f, 5), 16);
    }

    void TearDown() override { folder.deleteRecursively(); }

    template <typename Format>
    static void write (const juce::File& file, const juce::AudioBuffer<float>& audio, int bits,
        double rate = 44100.0)
    {
        Format format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            file.createOutputStream().release(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File withBytes (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        auto f = file (name);
        EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
        return f;
    }

    /** The first bytes of a file, as a copy under another name. */
    juce::File cut (const juce::File& source, const juce::String& name, juce::int64 bytes) const
    {
        juce::MemoryBlock data;
        source.loadFileAsData (data);
        data.setSize ((size_t) bytes);
        return withBytes (name, data);
    }

    juce::StringArray hiddenFiles() const
    {
        juce::StringArray names;
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false, ".*"))
            names.add (f.getFileName());
        return names;
    }

    /** Expects exit status 2, one line that mentions the text, no output and no leftovers. */
    void expectRefused (const juce::StringArray& args, const juce::String& mentions, const juce::File& output)
    {
        const auto result = runRender (args, 20000);
        const auto what = args.joinIntoString (" ");
        EXPECT_EQ (result.exitCode, 2) << what << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (mentions)) << what << "\n" << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << result.output; // no assertion lines
        EXPECT_FALSE (output.exists()) << what;
        EXPECT_TRUE (hiddenFiles().isEmpty()) << what;
    }

    /** A render long enough to be running when the test acts on it: ten minutes at 8000 Hz in
        blocks of 8 samples take seconds. */
    juce::File longInput (const juce::String& name = "long.wav", int seconds = 600) const
    {
        const auto f = file (name);
        if (! f.existsAsFile())
        {
            if (name.endsWith (".flac"))
                write<juce::FlacAudioFormat> (f, zerval::test::noise (8000 * seconds, 1, 0.5f, 3), 16,
                    8000.0);
            else if (name.endsWith (".aiff"))
                write<juce::AiffAudioFormat> (f, zerval::test::noise (8000 * seconds, 1, 0.5f, 3), 16,
                    8000.0);
            else
                write<juce::WavAudioFormat> (f, zerval::test::noise (8000 * seconds, 1, 0.5f, 3), 16, 8000.0);
        }
        return f;
    }

    /** An output that is there before the render: a failed render must leave it as it was. */
    juce::File previousOutput (const juce::String& name = "out.wav") const
    {
        const auto f = file (name);
        EXPECT_TRUE (f.replaceWithText ("a good output of an earlier render"));
        return f;
    }

    static bool isPreviousOutput (const juce::File& f)
    {
        return f.existsAsFile() && f.loadFileAsString() == "a good output of an earlier render";
    }

    juce::File folder, in;
};

/** The two ways the renderer writes its output: a file with no name until it is complete, or,
    where the file system has no such files, a hidden named one that it removes itself. */
struct TemporaryKind
{
    const char* name;
    std::vector<std::string> environment;
};

const TemporaryKind temporaryKinds[] = { { "unnamed", {} },
    { "named", { "ZERVAL_RENDER_NAMED_TEMPORARY=1" } } };
} // namespace

TEST_F (HostileRender, CraftedAudioHeadersAreRefusedWithTheReason)
{
    // 16-bit stereo: 4 bytes a frame, after the header.
    const auto header = in.getSize() - 4410 * 4;
    const auto truncatedWav = cut (in, "truncated.wav", header + 2199 * 4);

    const auto flac = file ("full.flac");
    write<juce::FlacAudioFormat> (flac, zerval::test::noise (44100, 2, 0.5f, 9), 16);
    const auto truncatedFlac = cut (flac, "truncated.flac", flac.getSize() / 2);

    auto corruptBytes = [&flac]
    {
        juce::MemoryBlock data;
        flac.loadFileAsData (data);
        for (size_t i = data.getSize() / 2; i < data.getSize() / 2 + 64; ++i)
            data[i] = (char) (data[i] ^ 0x5a);
        return data;
    }();

    // Found by the audio fuzzer: extensible format chunks that declare thousands of channels,
    // one running past the end of the file, one after a stereo format chunk.
    auto fuzzed = [] (const char* base64)
    {
        juce::MemoryOutputStream out;
        juce::Base64::convertFromBase64 (out, base64);
        return out.getMemoryBlock();
    };

    struct Case
    {
        juce::File input;
        const char* mentions;
    };
    const Case cases[] = {
        { truncatedWav, "truncated WAV: the header declares 4410 frames, the file holds 2199" },
        { withBytes ("huge-claim.wav", wavFile (1, 2, 16, 0xfffffff0u, 4000)),
            "truncated WAV: the header declares 1073741820 frames, the file holds 1000" },
        { truncatedFlac, "truncated FLAC: the header declares 44100 frames" },
        { withBytes ("corrupt.flac", corruptBytes), "corrupt FLAC data" },
        { withBytes ("pcm4.wav", wavFile (1, 2, 4, 4000, 4000)), "4-bit PCM WAV is not supported" },
        { withBytes ("pcm12.wav", wavFile (1, 2, 12, 4000, 4000)), "12-bit PCM WAV is not supported" },
        { withBytes ("pcm20.wav", wavFile (1, 2, 20, 6000, 6000)), "20-bit PCM WAV is not supported" },
        { withBytes ("double.wav", wavFile (3, 2, 64, 16000, 16000)), "64-bit float WAV is not supported" },
        { withBytes ("adpcm.wav", wavFile (2, 2, 4, 4000, 4000)),
            "WAV audio format 0x0002 is not supported" },
        { withBytes ("double.aifc", aifcFile ("fl64", 64, 1000)),
            "AIFC compression 'fl64' is not supported" },
        { withBytes ("many-channels.wav", fuzzed ("UklGRqQAAABXQVZFZm10IGZsMzL+/1ZFAgBXQVZFBEY=")),
            "17750 channels (mono or stereo only)" },
        { withBytes ("second-format.wav",
              fuzzed (
                  "UklGRqQAAABXQVZFZm10JRAAAAABAAIARElGRqQAAABXQVZFZm10IBAAAAABAAIARElGRqRSSf8DQVZFZm10IOZ/"
                  "///+//4ERKwEAPBO/YCAgIAAAAD8RqRSSUZGQVZFZm10IBCAAAABAAIARKwEAPBO/YCAgIAAAAD8")),
            "1278 channels (mono or stereo only)" },
        { withBytes ("text.wav", juce::MemoryBlock ("just some text", 14)), "not a WAV, AIFF or FLAC file" },
        { withBytes ("header-only.wav", juce::MemoryBlock (wavFile (1, 2, 16, 400, 0).getData(), 20)),
            "cannot read input" },
    };

    for (const auto& c : cases)
        expectRefused ({ c.input.getFullPathName(), file ("out.wav").getFullPathName() }, c.mentions,
            file ("out.wav"));
}

TEST_F (HostileRender, ContentDecidesTheFormatWhateverTheExtension)
{
    const auto aiff = file ("really-aiff.wav");
    write<juce::AiffAudioFormat> (aiff, zerval::test::noise (4410, 2, 0.5f, 5), 16);
    const auto flac = file ("really-flac.aiff");
    write<juce::FlacAudioFormat> (flac, zerval::test::noise (4410, 1, 0.5f, 5), 24);
    ASSERT_TRUE (in.copyFileTo (file ("really-wav.flac")));
    ASSERT_TRUE (in.copyFileTo (file ("no-extension")));

    for (auto name : { "really-aiff.wav", "really-flac.aiff", "really-wav.flac", "no-extension" })
    {
        const auto out = file (juce::String (name) + ".out.wav");
        const auto result = runRender ({ file (name).getFullPathName(), out.getFullPathName() }, 20000);
        EXPECT_EQ (result.exitCode, 0) << name << ": " << result.output;
        EXPECT_TRUE (result.output.isEmpty()) << result.output;
        EXPECT_GT (out.getSize(), 4410) << name;
    }
}

TEST_F (HostileRender, MetadataChunksWithTextThatIsNotUtf8AreSkipped)
{
    // An iXML and a LIST chunk of bytes that are not UTF-8, between the header and the audio.
    juce::MemoryBlock wav;
    ASSERT_TRUE (in.loadFileAsData (wav));
    const char chunks[] = "iXML\x04\0\0\0\xff\xfe\xc0\x80LIST\x08\0\0\0adtl\xff\xff\xff\xff";
    wav.insert (chunks, sizeof (chunks) - 1, 12);
    const auto riffSize = (juce::uint32) wav.getSize() - 8;
    wav.copyFrom (&riffSize, 4, 4);
    const auto tagged = file ("tagged.wav");
    ASSERT_TRUE (tagged.replaceWithData (wav.getData(), wav.getSize()));

    const auto out = file ("tagged.out.wav");
    const auto result = runRender ({ tagged.getFullPathName(), out.getFullPathName() }, 20000);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.isEmpty()) << result.output; // no assertion lines either
    EXPECT_GT (out.getSize(), 4410);
}

TEST_F (HostileRender, SpecialFilesAreRefusedWithoutWaiting)
{
    const auto fifo = file ("fifo.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fifoPreset = file ("fifo.qxp");
    ASSERT_EQ (mkfifo (fifoPreset.getFullPathName().toRawUTF8(), 0600), 0);
    const auto big = file ("big.qxp");
    ASSERT_TRUE (big.create());
    ASSERT_EQ (truncate (big.getFullPathName().toRawUTF8(), (1 << 20) + 1), 0);

    const auto out = file ("out.wav");
    const auto inPath = in.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    const Case cases[] = {
        { { fifo.getFullPathName(), out.getFullPathName() }, "it is a FIFO, not a regular file" },
        { { "--preset", fifoPreset.getFullPathName(), inPath, out.getFullPathName() }, "it is a FIFO" },
        { { "--preset", "/dev/zero", inPath, out.getFullPathName() }, "it is a device" },
        { { "--preset", big.getFullPathName(), inPath, out.getFullPathName() }, "it is larger than 1 MiB" },
        { { "--preset", folder.getFullPathName(), inPath, out.getFullPathName() }, "it is a folder" },
        { { "/dev/zero", out.getFullPathName() }, "it is a device" },
    };

    for (const auto& c : cases)
        expectRefused (c.args, c.mentions, out);

    // Replacing a device or a FIFO would swap the special file for an ordinary one.
    const auto devNull = runRender ({ inPath, "/dev/null" }, 20000);
    EXPECT_EQ (devNull.exitCode, 2);
    EXPECT_TRUE (devNull.output.contains ("cannot replace output /dev/null: it is a device"))
        << devNull.output;
    struct stat info;
    ASSERT_EQ (stat ("/dev/null", &info), 0);
    EXPECT_TRUE (S_ISCHR (info.st_mode));
    expectRefused ({ inPath, fifo.getFullPathName() }, "it is a FIFO", out);
}

TEST_F (HostileRender, OutputReachingTheInputOrPresetByAnyPathIsRefused)
{
    const auto original = file ("original.bin");
    ASSERT_TRUE (in.copyFileTo (original));
    auto sub = file ("dir");
    ASSERT_TRUE (sub.createDirectory());
    const auto input = sub.getChildFile ("in.wav");
    ASSERT_TRUE (in.copyFileTo (input));
    ASSERT_TRUE (sub.createSymbolicLink (file ("alias"), true));
    ASSERT_TRUE (input.createSymbolicLink (file ("link1.wav"), true));
    ASSERT_TRUE (file ("link1.wav").createSymbolicLink (file ("link2.wav"), true));
    ASSERT_EQ (link (input.getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()),
        0);

    ZervalAudioProcessor donor;
    juce::MemoryBlock blob;
    donor.getStateInformation (blob);
    const auto preset = withBytes ("p.qxp", blob);

    const auto inPath = input.getFullPathName();
    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    const Case cases[] = {
        { { inPath, file ("alias/in.wav").getFullPathName() }, "same as the input" },
        { { inPath, file ("link2.wav").getFullPathName() }, "same as the input" },
        { { file ("link2.wav").getFullPathName(), inPath }, "same as the input" },
        { { inPath, file ("hard.wav").getFullPathName() }, "same as the input" },
        { { inPath, sub.getFullPathName() + "/../dir/./in.wav" }, "same as the input" },
        { { "--preset", preset.getFullPathName(), inPath, preset.getFullPathName() }, "same as the preset" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRender (c.args, 20000);
        EXPECT_EQ (result.exitCode, 2) << c.args.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.mentions)) << result.output;
    }

    EXPECT_TRUE (input.hasIdenticalContentTo (original));
    EXPECT_EQ (preset.getSize(), (juce::int64) blob.getSize());
    EXPECT_TRUE (hiddenFiles().isEmpty());
}

TEST_F (HostileRender, PresetsWithInvalidValuesAreRefusedNamingTheValue)
{
    struct Case
    {
        const char* id;
        const char* value;
    };
    const Case cases[] = { { "band10id", "nan" }, { "band11id", "nan" }, { "band1id", "" },
        { "band1id", "abc" }, { "band1id", "30000" }, { "dtype", "1.5" } };

    for (const auto& c : cases)
    {
        ZervalAudioProcessor donor;
        auto xml = donor.getValueTreeState().copyState().createXml();
        xml->getChildByAttribute ("id", c.id)->setAttribute ("value", c.value);
        juce::MemoryBlock blob;
        zerval::state::StateStore::writeBlob (*xml, blob);
        const auto preset = withBytes ("bad.qxp", blob);

        expectRefused ({ "--preset", preset.getFullPathName(), in.getFullPathName(),
                           file ("out.wav").getFullPathName() },
            "not a valid preset file: " + preset.getFullPathName() + " (" + c.id + " value \"" + c.value
                + "\"",
            file ("out.wav"));
    }

    const auto entity = withBytes ("entity.qxp",
        []
        {
            juce::MemoryOutputStream out;
            const juce::String text ("<!DOCTYPE PARAMS [<!ENTITY a \"&a;\">]><PARAMS presetName=\"&a;\"/>");
            out.writeInt (0x21324356);
            out.writeInt ((int) text.length());
            out << text;
            out.writeByte (0);
            return out.getMemoryBlock();
        }());
    expectRefused (
        { "--preset", entity.getFullPathName(), in.getFullPathName(), file ("out.wav").getFullPathName() },
        "declaration", file ("out.wav"));
}

TEST_F (HostileRender, ALongestLegalOutputNameWorks)
{
    const auto name = juce::String::repeatedString ("n", 251) + ".wav"; // 255 bytes, the limit
    const auto out = file (name);
    const auto result = runRender ({ in.getFullPathName(), out.getFullPathName() }, 20000);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (out.existsAsFile());
    EXPECT_TRUE (hiddenFiles().isEmpty());
}

// Whatever stops a render leaves no file behind and the previous output as it was. An unnamed
// file goes with the process, even on SIGKILL; a named one is removed by the renderer on the
// signals that it can catch, and SIGKILL would leave it (hence unnamed files where possible).
TEST_F (HostileRender, StoppingARenderBySignalLeavesNothingBehind)
{
    const auto input = longInput();

    struct Case
    {
        const TemporaryKind& kind;
        int signalNumber;
        bool byFileSizeLimit; // raised by the kernel at a write past RLIMIT_FSIZE, not sent
    };
    const auto& unnamed = temporaryKinds[0];
    const auto& named = temporaryKinds[1];
    const Case cases[] = {
        { unnamed, SIGINT, false },
        { unnamed, SIGTERM, false },
        { unnamed, SIGHUP, false },
        { unnamed, SIGKILL, false },
        { unnamed, SIGXFSZ, false },
        { unnamed, SIGXFSZ, true },
        { named, SIGINT, false },
        { named, SIGTERM, false },
        { named, SIGHUP, false },
        { named, SIGXFSZ, false },
        { named, SIGXFSZ, true },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.kind.name) + " file, signal " + juce::String (c.signalNumber)
                          + (c.byFileSizeLimit ? " from the file size limit" : "");
        const auto out = previousOutput();
        zerval::test::Launch launch { {}, std::nullopt, c.kind.environment };

        if (c.byFileSizeLimit)
            launch.fileSizeLimit = 100000;

        zerval::test::RenderProcess render (
            { "--block", "8", input.getFullPathName(), out.getFullPathName() }, launch);

        if (! c.byFileSizeLimit)
        {
            ASSERT_TRUE (render.waitUntilWritingInto (folder)) << what;
            kill (render.getPid(), c.signalNumber);
        }

        const auto status = render.wait();
        ASSERT_TRUE (status.has_value()) << what;
        EXPECT_TRUE (WIFSIGNALED (*status)) << what << ": " << render.output();
        EXPECT_EQ (WTERMSIG (*status), c.signalNumber) << what;
        EXPECT_TRUE (hiddenFiles().isEmpty()) << what << ": " << hiddenFiles().joinIntoString (", ");
        EXPECT_TRUE (isPreviousOutput (out)) << what;
    }
}

// A signal that was ignored when the renderer started (nohup, a shell's background job) stays
// ignored: the render goes on to the end.
TEST_F (HostileRender, SignalsIgnoredAtStartStayIgnored)
{
    const auto input = longInput ("two-minutes.wav", 120);

    for (const auto& kind : temporaryKinds)
    {
        for (int signalNumber : { SIGHUP, SIGINT, SIGTERM })
        {
            const auto what = juce::String (kind.name) + " file, signal " + juce::String (signalNumber);
            const auto out = file ("out.wav");
            out.deleteFile();
            zerval::test::RenderProcess render (
                { "--block", "8", input.getFullPathName(), out.getFullPathName() },
                { { signalNumber }, std::nullopt, kind.environment });

            ASSERT_TRUE (render.waitUntilWritingInto (folder)) << what;
            kill (render.getPid(), signalNumber);
            const auto status = render.wait();
            ASSERT_TRUE (status.has_value()) << what;
            EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0)
                << what << ": " << render.output();
            EXPECT_EQ (out.getSize(), 104 + 8000 * 120 * 4) << what; // the header and every frame
            EXPECT_TRUE (hiddenFiles().isEmpty()) << what;
        }
    }
}

// Every write is checked, and the rendered file's size before it replaces anything: a full disk
// (here a file size limit, which fails writes the same way) fails the render with the reason and
// leaves the previous output as it was.
TEST_F (HostileRender, AFullDiskFailsTheRenderAndKeepsThePreviousOutput)
{
    const auto reference = file ("reference.wav");
    ASSERT_EQ (runRender ({ in.getFullPathName(), reference.getFullPathName() }, 20000).exitCode, 0);
    const auto fullSize = (rlim_t) reference.getSize();
    ASSERT_EQ (fullSize, (rlim_t) (104 + 4410 * 2 * 4));

    // Nothing fits; the header is cut; the audio is cut; only the last byte is missing.
    const rlim_t limits[] = { 0, 20, fullSize / 2, fullSize - 1 };

    for (const auto& kind : temporaryKinds)
    {
        for (auto limit : limits)
        {
            const auto what = juce::String (kind.name) + " file, limit " + juce::String ((juce::int64) limit);
            const auto out = previousOutput();
            zerval::test::RenderProcess render ({ in.getFullPathName(), out.getFullPathName() },
                { { SIGXFSZ }, limit, kind.environment });
            const auto status = render.wait();
            const auto output = render.output();
            ASSERT_TRUE (status.has_value()) << what;
            EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 2) << what << ": " << output;
            EXPECT_TRUE (
                output.contains ("error writing output file: " + out.getFullPathName() + " (file too large)"))
                << what << ": " << output;
            EXPECT_EQ (output.trim().indexOfChar ('\n'), -1) << output;
            EXPECT_TRUE (isPreviousOutput (out)) << what;
            EXPECT_TRUE (hiddenFiles().isEmpty()) << what;
        }
    }
}

// Data that the checks before the render saw whole and that is cut or damaged while it is read
// stops the render: the framework's readers would go on with silence. FLAC frames carry
// checksums, so FLAC data overwritten in place, or cut and grown again to its old size, is found
// too; WAV and AIFF data has no checksum, so only a cut shows there. Blocks of one sample keep
// the render before the middle of the file for about a second after it starts writing, long
// enough for the change to come first on a busy machine.
TEST_F (HostileRender, AnInputCutOrDamagedWhileItIsRenderedFailsTheRender)
{
    enum class Change
    {
        cut,
        overwritten, // the second half replaced by other bytes, the size unchanged
        cutAndRegrown // cut to half, then filled up to the old size again
    };

    struct Case
    {
        const char* name;
        Change change;
        const char* mentions;
    };
    const Case cases[] = {
        { "long.wav", Change::cut, "the audio data stops at frame " },
        { "long.aiff", Change::cut, "the audio data stops at frame " },
        { "long.flac", Change::cut, "the audio data stops at frame " },
        { "long.flac", Change::overwritten, "corrupt FLAC data at frame " },
        { "long.flac", Change::cutAndRegrown, "corrupt FLAC data at frame " },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.name) + ", change " + juce::String ((int) c.change);
        const auto input = longInput (c.name, 300);
        const auto size = input.getSize();
        const auto out = previousOutput();
        zerval::test::RenderProcess render (
            { "--block", "1", input.getFullPathName(), out.getFullPathName() });

        ASSERT_TRUE (render.waitUntilWritingInto (folder)) << what;

        if (c.change != Change::overwritten)
        {
            ASSERT_EQ (truncate (input.getFullPathName().toRawUTF8(), size / 2), 0) << what;
        }

        if (c.change != Change::cut)
        {
            juce::MemoryBlock other ((size_t) (size - size / 2));
            juce::Random (11).fillBitsRandomly (other.getData(), other.getSize());
            const int fd = open (input.getFullPathName().toRawUTF8(), O_WRONLY);
            ASSERT_GE (fd, 0) << what;
            EXPECT_EQ (pwrite (fd, other.getData(), other.getSize(), (off_t) (size / 2)),
                (ssize_t) other.getSize());
            close (fd);
        }

        const auto status = render.wait();
        const auto output = render.output();
        ASSERT_TRUE (status.has_value()) << what;
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 2) << what << ": " << output;
        EXPECT_TRUE (output.contains ("error reading input (" + juce::String (c.mentions)))
            << what << ": " << output;
        EXPECT_TRUE (output.contains (" of 2400000")) << what << ": " << output;
        EXPECT_TRUE (output.contains ("): " + input.getFullPathName())) << what << ": " << output;
        EXPECT_TRUE (isPreviousOutput (out)) << what;
        EXPECT_TRUE (hiddenFiles().isEmpty()) << what;
        input.deleteFile();
    }
}

// The input is opened once, without waiting, and the open file is what is checked and read: an
// input swapped for a FIFO after the check by name is refused instead of waiting for a writer.
// The swap races the renderer, so it runs many times; an output 500 folders deep makes the
// checks between the input's check and its opening take long enough that most runs hung before
// the fix.
TEST_F (HostileRender, AnInputSwappedForAFifoAfterTheCheckNeverBlocks)
{
    const auto fifo = file ("fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto target = file ("swapped.wav");
    ASSERT_TRUE (in.copyFileTo (target));
    const auto deep = file (juce::String::repeatedString ("d/", 500));
    ASSERT_TRUE (deep.createDirectory());

    std::atomic<bool> stop { false };
    std::thread swapper (
        [&]
        {
            const auto regularLink = file ("regular.link").getFullPathName().toStdString();
            const auto fifoLink = file ("fifo.link").getFullPathName().toStdString();
            const auto targetPath = target.getFullPathName().toStdString();

            while (! stop)
            {
                link (in.getFullPathName().toRawUTF8(), regularLink.c_str());
                rename (regularLink.c_str(), targetPath.c_str());
                link (fifo.getFullPathName().toRawUTF8(), fifoLink.c_str());
                rename (fifoLink.c_str(), targetPath.c_str());
            }
        });

    int rendered = 0, refused = 0;

    for (int run = 0; run < 40; ++run)
    {
        const auto out = deep.getChildFile ("out.wav");
        const auto result = runRender ({ target.getFullPathName(), out.getFullPathName() }, 10000);
        EXPECT_NE (result.exitCode, -2) << "run " << run << " waited for a writer";

        if (result.exitCode == 0)
            ++rendered;
        else if (result.exitCode == 2 && result.output.contains ("it is a FIFO, not a regular file"))
            ++refused;
        else
            ADD_FAILURE() << "run " << run << ": " << result.exitCode << " " << result.output;

        out.deleteFile();
    }

    stop = true;
    swapper.join();
    EXPECT_EQ (rendered + refused, 40);
}

// The renderer follows a link to the file that it replaces and keeps the link; the file keeps
// its permissions and, where the renderer may give it, its owner. A link to nothing is refused,
// so that a link never makes a file where there was none.
TEST_F (HostileRender, ReplacingAnOutputKeepsItsPermissionsOwnerAndLinks)
{
    const auto reference = file ("reference.wav");
    ASSERT_EQ (runRender ({ in.getFullPathName(), reference.getFullPathName() }, 20000).exitCode, 0);
    const auto sub = file ("sub");
    ASSERT_TRUE (sub.createDirectory());

    struct Case
    {
        const char* output; // what the renderer is given
        const char* real; // the file that the output leads to
        juce::StringArray links; // links to make: link, target, link, target...
        mode_t mode;
        bool otherOwner; // owned by another user (only root can make and keep that)
    };
    const Case cases[] = {
        { "read-only.wav", "read-only.wav", {}, 0400, false },
        { "group.wav", "group.wav", {}, 0640, false },
        { "link.wav", "linked.wav", { "link.wav", "linked.wav" }, 0600, false },
        { "chain.wav", "chained.wav", { "chain.wav", "middle.wav", "middle.wav", "chained.wav" }, 0444,
            false },
        { "elsewhere.wav", "sub/real.wav", { "elsewhere.wav", "sub/real.wav" }, 0644, false },
        { "theirs.wav", "theirs.wav", {}, 0604, true },
    };

    for (const auto& c : cases)
    {
        if (c.otherOwner && geteuid() != 0)
            continue;

        const auto real = previousOutput (c.real);
        for (int i = 0; i + 1 < c.links.size(); i += 2)
        {
            ASSERT_EQ (symlink (c.links[i + 1].toRawUTF8(), file (c.links[i]).getFullPathName().toRawUTF8()),
                0)
                << c.output;
        }

        ASSERT_EQ (chmod (real.getFullPathName().toRawUTF8(), c.mode), 0);

        if (c.otherOwner)
        {
            ASSERT_EQ (chown (real.getFullPathName().toRawUTF8(), 4321, 4321), 0);
        }

        const auto result = runRender ({ in.getFullPathName(), file (c.output).getFullPathName() }, 20000);
        EXPECT_EQ (result.exitCode, 0) << c.output << ": " << result.output;

        struct stat info;
        ASSERT_EQ (stat (real.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, c.mode) << c.output;
        EXPECT_TRUE (real.hasIdenticalContentTo (reference)) << c.output;

        if (c.otherOwner)
        {
            EXPECT_TRUE (info.st_uid == 4321 && info.st_gid == 4321) << c.output;
        }

        for (int i = 0; i + 1 < c.links.size(); i += 2)
        {
            const auto link = file (c.links[i]);
            EXPECT_TRUE (link.isSymbolicLink()) << c.output << ": " << c.links[i];
            EXPECT_EQ (link.getNativeLinkedTarget(), c.links[i + 1]) << c.output;
        }

        EXPECT_TRUE (hiddenFiles().isEmpty()) << c.output;
        EXPECT_EQ (sub.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << c.output;
    }

    ASSERT_EQ (symlink ("missing.wav", file ("dangling.wav").getFullPathName().toRawUTF8()), 0);
    expectRefused ({ in.getFullPathName(), file ("dangling.wav").getFullPathName() },
        "output is a symbolic link to a missing file: " + file ("dangling.wav").getFullPathName(),
        file ("missing.wav"));
    EXPECT_TRUE (file ("dangling.wav").isSymbolicLink());
}

// A name that the file system cannot hold is refused before any audio is read, let alone
// rendered: even an input that is not audio at all gets this message first.
TEST_F (HostileRender, AnOutputNameTooLongIsRefusedBeforeRendering)
{
    const auto notAudio = file ("text.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));

    const juce::String names[] = {
        juce::String::repeatedString ("n", 252) + ".wav", // 256 bytes, one too many
        juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 84)
            + ".wav", // 88 characters, 256 bytes
    };

    for (const auto& name : names)
        for (const auto& input : { in, notAudio })
            expectRefused ({ input.getFullPathName(), file (name).getFullPathName() },
                "cannot write output file: " + file (name).getFullPathName() + " (file name too long)",
                file ("out.wav"));
}

// Header fields that the framework's readers take wrongly: they refuse rates from 2^31 Hz and
// zero channels for a reason they do not give, and take a data chunk before the format chunk
// as no audio at all.
TEST_F (HostileRender, HeaderFieldsTheFrameworkMisreadsAreNamed)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* mentions;
    };
    const Case cases[] = {
        { "rate-2-31.wav", wavFile (1, 2, 16, 4000, 4000, 0x80000000u),
            "unsupported sample rate 2147483648 Hz (8000 to 192000 Hz)" },
        { "rate-max.wav", wavFile (1, 2, 16, 4000, 4000, 0xffffffffu),
            "unsupported sample rate 4294967295 Hz" },
        { "rate-0.wav", wavFile (1, 2, 16, 4000, 4000, 0), "unsupported sample rate 0 Hz" },
        { "no-channels.wav", wavFile (1, 0, 16, 4000, 4000), "0 channels (mono or stereo only)" },
        { "no-channels-float.wav", wavFile (3, 0, 32, 4000, 4000), "0 channels (mono or stereo only)" },
        { "rate-2-31.aifc", aifcFile ("NONE", 16, 1000, 2, 2147483648.0),
            "unsupported sample rate 2147483648 Hz" },
        { "rate-half.aifc", aifcFile ("NONE", 16, 1000, 2, 0.5), "unsupported sample rate 0.5 Hz" },
        { "no-channels.aifc", aifcFile ("NONE", 16, 1000, 0), "0 channels (mono or stereo only)" },
        { "rate-infinite.aifc", withAiffRate ("\x7f\xff\0\0\0\0\0\0\0\0"),
            "unsupported sample rate (not a finite number)" },
        { "rate-not-a-number.aifc", withAiffRate ("\x7f\xff\xc0\0\0\0\0\0\0\0"),
            "unsupported sample rate (not a finite number)" },
        { "rate-beyond-double.aifc", withAiffRate ("\x43\xff\x80\0\0\0\0\0\0\0"),
            "unsupported sample rate (not a finite number)" },
        { "data-first.wav", wavFile (1, 2, 16, 4000, 4000, 44100, true),
            "not a valid WAV file (its data chunk comes before its format chunk)" },
    };

    for (const auto& c : cases)
        expectRefused ({ withBytes (c.name, c.bytes).getFullPathName(), file ("out.wav").getFullPathName() },
            c.mentions, file ("out.wav"));
}
