/*
 * Writes and reads 32-bit float WAV files as whole blocks of bytes in memory. The writer puts a
 * fixed 44-byte header before the interleaved samples. The reader walks the chunks, keeps what the
 * format chunk says and returns at the data chunk. Both rely on JUCE's plain stream calls being
 * little-endian, as WAV is.
 */
#include "FloatWav.h"

namespace zerval::host
{
namespace
{
    constexpr int formatFloat = 3;
    constexpr int formatExtensible = 0xfffe;
} // namespace

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const int channels = samples.getNumChannels();
    const int frames = samples.getNumSamples();
    const auto dataBytes = (juce::uint32) (channels * frames * 4);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and
    // 8 for the data chunk's header, plus the samples. 100 stereo frames are 800 bytes, so 836 is
    // written and the file has 844.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) formatFloat);
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    // Bytes per second, then bytes per frame below: stereo at 48000 Hz gives 384000 and 8.
    out.writeInt ((int) sampleRate * channels * 4);
    out.writeShort ((short) (channels * 4));
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);

    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            out.writeFloat (samples.getSample (ch, i));

    return file.replaceWithData (out.getData(), out.getDataSize());
}

std::optional<WavAudio> readFloatWav (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12)
        return std::nullopt;

    juce::MemoryInputStream in (bytes, false);
    // The fifth character stays zero and ends the string after each four-byte read.
    char tag[5] = {};

    if (in.read (tag, 4) != 4 || juce::String (tag) != "RIFF")
        return std::nullopt;

    in.readInt();

    if (in.read (tag, 4) != 4 || juce::String (tag) != "WAVE")
        return std::nullopt;

    int channels = 0, bits = 0, format = 0;
    double rate = 0.0;

    while (! in.isExhausted())
    {
        if (in.read (tag, 4) != 4)
            break;

        const auto size = (juce::int64) (juce::uint32) in.readInt();
        // Chunks start at even offsets, and the padding byte is not part of the size: a chunk of 5
        // bytes moves on by 6. Worked out before the chunk is read, so that fields left unread are
        // skipped.
        const auto next = in.getPosition() + size + (size & 1);
        const juce::String name (tag);

        if (name == "fmt ")
        {
            // Unsigned, or the extensible tag would be read as -2 and never match.
            format = (juce::uint16) in.readShort();
            channels = in.readShort();
            rate = (double) in.readInt();
            in.readInt();
            in.readShort();
            bits = in.readShort();

            // 40 bytes are the 16 plain ones, 8 for the extension's length, valid bits and channel
            // mask, which the next reads step over, and 16 for the GUID.
            if (format == formatExtensible && size >= 40)
            {
                in.readShort();
                in.readShort();
                in.readInt();
                format = (juce::uint16) in.readShort(); // the sub-format GUID starts with the format
            }
        }
        else if (name == "data")
        {
            // The format chunk has to come first; without it the format is still 0 and the file is
            // refused.
            if (format != formatFloat || bits != 32 || channels < 1)
                return std::nullopt;

            const auto frames = (int) (size / (4 * channels));
            WavAudio audio { juce::AudioBuffer<float> (channels, frames), rate };

            for (int i = 0; i < frames; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    audio.samples.setSample (ch, i, in.readFloat());

            return audio;
        }

        in.setPosition (next);
    }

    return std::nullopt;
}
} // namespace zerval::host
