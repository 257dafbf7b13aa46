#include "helpers/EngineFixture.h"
#include "tools/RenderSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>

using zerval::test::runRender;

namespace
{
/** One rendered case and the 64-bit FNV-1a hash of its decoded samples (float, channel after
    channel): any changed bit changes it. */
struct ReferenceCase
{
    double rate;
    int mode, oversampling;
    const char* hash;
};

/** A second of a sine sweep (left) and noise (right) with every stage working, then silence so
    that the filters' and convolutions' tails run out. */
juce::AudioBuffer<float> referenceInput (double rate)
{
    const int active = (int) rate, total = active + (int) (0.25 * rate);
    auto audio = zerval::test::noise (total, 2, 0.25f, 7);
    const double f0 = 30.0, f1 = 18000.0, k = std::log (f1 / f0);
    double phase = 0.0;

    for (int i = 0; i < total; ++i)
    {
        const double t = (double) i / active;
        phase += juce::MathConstants<double>::twoPi * f0 * std::exp (k * t) / rate;
        audio.setSample (0, i, i < active ? (float) (0.5 * std::sin (phase)) : 0.0f);

        if (i >= active)
            audio.setSample (1, i, 0.0f);
    }

    return audio;
}

juce::String hashOfSamples (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return "unreadable";

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    std::uint64_t hash = 0xcbf29ce484222325u;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (audio.getReadPointer (ch));
        for (size_t i = 0; i < sizeof (float) * (size_t) audio.getNumSamples(); ++i)
            hash = (hash ^ bytes[i]) * 0x100000001b3u;
    }

    return juce::String::toHexString ((juce::int64) hash);
}
} // namespace

// Every mode at three rates, with all bands and both filters in use, and automation that makes
// the bands glide, the EQ section switch, the mode crossfade and the master gain ramp; and the
// shaped modes oversampled, with the oversampling switched back and forth. The sound of a release
// must not change by one bit unless a change means to change it.
TEST (ReferenceSound, RendersAreBitIdenticalToTheReference)
{
    static const ReferenceCase cases[] = {
        { 44100.0, 0, 0, "5168beccc2479704" },
        { 44100.0, 1, 0, "86d9e051b969f2b7" },
        { 44100.0, 2, 0, "2e24d076e3d016c1" },
        { 96000.0, 0, 0, "c0ee671eb94fb47c" },
        { 96000.0, 1, 0, "5282ea9b1f4aa485" },
        { 96000.0, 2, 0, "f873e514aa43308c" },
        { 192000.0, 0, 0, "c0166bac3a3d1b5b" },
        { 192000.0, 1, 0, "8283dcb3dea50447" },
        { 192000.0, 2, 0, "d97d51238c7ba78e" },
        { 44100.0, 0, 1, "3b53347d66a1000a" },
        { 44100.0, 2, 2, "13f07135396d75a6" },
        { 96000.0, 0, 2, "30653a650bb9a05" },
    };

    const auto folder = juce::File::createTempFile ("zerval-reference");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& c : cases)
    {
        const auto input = folder.getChildFile ("in-" + juce::String ((int) c.rate) + ".wav");

        if (! input.existsAsFile())
        {
            const auto audio = referenceInput (c.rate);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (input.createOutputStream().release(), c.rate, 2, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        const auto output = folder.getChildFile ("out.wav");
        const auto mode = juce::String (c.mode), otherMode = juce::String ((c.mode + 1) % 3);
        const auto oversampling = juce::String (c.oversampling);
        const auto otherOversampling = juce::String ((c.oversampling + 1) % 3);
        const auto run = runRender ({ "--set", "oversampling=" + oversampling, "--at", "0.4",
            "oversampling=" + otherOversampling, "--at", "0.45", "oversampling=" + oversampling, "--set",
            "dtype=" + mode, "--set", "band7id=90", "--set", "band1id=12000", "--set", "button1id=0", "--set",
            "band8id=6", "--set", "band2id=120", "--set", "band9id=-5", "--set", "band12id=9", "--set",
            "button6id=0", "--set", "band13id=-7", "--set", "band15d=9000", "--set", "band14id=4", "--set",
            "band11id=0.5", "--set", "band10id=-3", "--at", "0.2", "band4id=4000", "--at", "0.35",
            "button5id=0", "--at", "0.5", "button5id=1", "--at", "0.6", "dtype=" + otherMode, "--at", "0.7",
            "dtype=" + mode, "--at", "0.8", "band10id=2", "--block", "333", input.getFullPathName(),
            output.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        EXPECT_EQ (hashOfSamples (output), juce::String (c.hash)) << c.rate << " Hz, mode " << c.mode;
        output.deleteFile();
    }

    folder.deleteRecursively();
}
