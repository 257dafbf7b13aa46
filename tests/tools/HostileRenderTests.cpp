#include "helpers/EngineFixture.h"
#include "tools/RenderSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zerval::test::runRender;

namespace
{
void appendLE (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** A plain RIFF WAV: format tag, layout, the declared data size and the bytes present. */
juce::MemoryBlock wavFile (int formatTag, int channels, int bits, juce::uint32 declaredDataBytes,
    size_t presentDataBytes)
{
    const int blockAlign = channels * ((bits + 7) / 8);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    appendLE (out, (juce::uint32) (36 + presentDataBytes), 4);
    out.write ("WAVEfmt ", 8);
    appendLE (out, 16, 4);
    appendLE (out, (juce::uint32) formatTag, 2);
    appendLE (out, (juce::uint32) channels, 2);
    appendLE (out, 44100, 4);
    appendLE (out, (juce::uint32) (44100 * blockAlign), 4);
    appendLE (out, (juce::uint32) blockAlign, 2);
    appendLE (out, (juce::uint32) bits, 2);
    out.write ("data", 4);
    appendLE (out, declaredDataBytes, 4);

    juce::Random random (7);
    for (size_t i = 0; i < presentDataBytes; ++i)
        out.writeByte ((char) random.nextInt (256));

    return out.getMemoryBlock();
}

/** An AIFC file whose common chunk names the given compression type. */
juce::MemoryBlock aifcFile (const char* compression, int bits, int frames)
{
    const int dataBytes = 2 * frames * bits / 8;
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 12 + 32 + 16 + dataBytes);
    out.write ("AIFCFVER", 8);
    out.writeIntBigEndian (4);
    out.writeIntBigEndian ((int) 0xa2805140);
    out.write ("COMM", 4);
    out.writeIntBigEndian (24);
    out.writeShortBigEndian (2);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bits);
    const unsigned char rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, 10);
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

    juce::File folder, in;
};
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

TEST_F (HostileRender, StoppingARenderBySignalLeavesNoTemporaryFile)
{
    // Long enough that the render is still running when the signal arrives.
    const auto longInput = file ("long.wav");
    write<juce::WavAudioFormat> (longInput, zerval::test::noise (8000 * 600, 1, 0.5f, 3), 16, 8000.0);

    for (int signalNumber : { SIGINT, SIGTERM })
    {
        const auto out = file ("out.wav");
        const std::string program = ZERVAL_RENDER_PATH;
        const std::string inputPath = longInput.getFullPathName().toStdString();
        const std::string outputPath = out.getFullPathName().toStdString();
        char* const argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (inputPath.c_str()),
            const_cast<char*> (outputPath.c_str()), nullptr };

        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

        bool sawTemporary = false;
        for (int i = 0; i < 20000 && ! sawTemporary; ++i)
        {
            sawTemporary = ! hiddenFiles().isEmpty();
            if (! sawTemporary)
                usleep (1000);
        }

        EXPECT_TRUE (sawTemporary) << "signal " << signalNumber;
        kill (pid, signalNumber);

        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFSIGNALED (status)) << "signal " << signalNumber;
        EXPECT_EQ (WTERMSIG (status), signalNumber);
        EXPECT_TRUE (hiddenFiles().isEmpty()) << hiddenFiles().joinIntoString (", ");
        EXPECT_FALSE (out.exists());
    }
}
