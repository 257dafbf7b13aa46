/*
 * Checks the two embedded impulse responses first as bytes and then as sound. The layout test
 * walks the WAV chunks at fixed offsets, and the second test decodes the samples to check the
 * peak, how early the energy arrives and the frequency response. Both run over one table of
 * expected values, so replacing a recording means measuring that table again and adjusting the
 * fixed sizes.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <complex>

namespace
{
struct ImpulseResponse
{
    const char* name;
    const char* data;
    int size;
    // A value of 0.998 leaves at most 0.2 % of the energy for everything after frame 511.
    double minimumEnergyIn512; // share of the whole response's energy in frames 0 … 511
    // One level for each entry of frequencies, in the same order.
    double magnitudesDb[11];
};

const double frequencies[11] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 20000 };

const ImpulseResponse responses[] = {
    { "cin.wav", BinaryData::cin_wav, BinaryData::cin_wavSize, 0.998,
        { -0.7, 1.5, 1.7, 1.3, 1.4, 2.5, 1.2, 2.1, 0.2, -1.9, -1.6 } },
    { "cout.wav", BinaryData::cout_wav, BinaryData::cout_wavSize, 0.9995,
        { -3.2, 0.6, 0.3, 0.2, 0.6, 0.7, 0.3, 0.3, 0.4, 0.3, -0.5 } },
};

juce::uint32 le32 (const char* p) { return juce::ByteOrder::littleEndianInt (p); }
juce::uint16 le16 (const char* p) { return juce::ByteOrder::littleEndianShort (p); }

juce::AudioBuffer<float> decode (const ImpulseResponse& ir)
{
    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place without copying them. The reader owns the
    // stream, and the final true deletes it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (ir.data, (size_t) ir.size, false), true));
    EXPECT_NE (reader, nullptr);
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    return buffer;
}
} // namespace

TEST (ImpulseResponses, FileLayoutIsExact)
{
    for (auto& ir : responses)
    {
        SCOPED_TRACE (ir.name);
        const char* d = ir.data;
        ASSERT_EQ (ir.size, 132380);
        EXPECT_EQ (std::memcmp (d, "RIFF", 4), 0);
        // The RIFF size leaves out its own 8-byte header: 132380 - 8 = 132372.
        EXPECT_EQ (le32 (d + 4), 132372u);
        EXPECT_EQ (std::memcmp (d + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ (le32 (d + 16), 16u);
        EXPECT_EQ (le16 (d + 20), 1); // integer PCM
        EXPECT_EQ (le16 (d + 22), 1); // mono
        EXPECT_EQ (le32 (d + 24), 44100u); // rate
        EXPECT_EQ (le32 (d + 28), 132300u); // byte rate
        EXPECT_EQ (le16 (d + 32), 3); // block align
        EXPECT_EQ (le16 (d + 34), 24); // bits
        EXPECT_EQ (std::memcmp (d + 36, "data", 4), 0);
        // Three bytes per frame: 44101 * 3 = 132303.
        EXPECT_EQ (le32 (d + 40), 132303u); // 44101 frames
        // RIFF chunks start at even offsets, so the odd data length is followed by one byte that
        // its size field does not count. The next chunk thus begins at 44 + 132304.
        EXPECT_EQ (d[44 + 132303], 0); // pad byte
        EXPECT_EQ (std::memcmp (d + 44 + 132304, "LIST", 4), 0);
        EXPECT_EQ (le32 (d + 44 + 132308), 24u);
        // Header, padded data, LIST header and LIST body add up to the whole file, leaving no
        // trailing bytes.
        EXPECT_EQ (44 + 132304 + 8 + 24, 132380);
    }
}

TEST (ImpulseResponses, PeakAtFirstFrameEnergyUpFrontAndTheirColouring)
{
    for (auto& ir : responses)
    {
        SCOPED_TRACE (ir.name);
        const auto buffer = decode (ir);
        ASSERT_EQ (buffer.getNumChannels(), 1);
        ASSERT_EQ (buffer.getNumSamples(), 44101);
        const float* h = buffer.getReadPointer (0);

        EXPECT_NEAR (h[0], 0.966f, 0.005f);
        // The largest absolute value of the whole response equals the first sample, so the
        // response starts without a delay.
        EXPECT_EQ (buffer.getMagnitude (0, 0, buffer.getNumSamples()), std::abs (h[0]));

        double head = 0.0, total = 0.0;
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            total += (double) h[n] * h[n];
            if (n < 512)
                head += (double) h[n] * h[n];
        }
        EXPECT_GE (head / total, ir.minimumEnergyIn512);

        for (int k = 0; k < 11; ++k)
        {
            std::complex<double> sum;
            // Sums the Fourier transform directly at one frequency. A 512-point FFT has bins about
            // 86 Hz apart and would miss 20 and 50 Hz. The first 512 frames suffice because the
            // energy check above shows how little follows them.
            for (int n = 0; n < 512; ++n)
                sum += (double) h[n]
                       * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequencies[k] * n / 44100.0);

            // A magnitude of 1 is 0 dB, and -3.2 dB is a factor of about 0.69.
            EXPECT_NEAR (20.0 * std::log10 (std::abs (sum)), ir.magnitudesDb[k], 0.5)
                << frequencies[k] << " Hz";
        }
    }
}
