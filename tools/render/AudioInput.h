#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zerval::render
{
class CheckedFlacReader;
class GuardedStream;

/** The file opened for reading if it is a regular file, else nullptr with the reason. It is
    opened without waiting (a FIFO would wait for a writer) and checked once open, so a file
    swapped for a FIFO or device after a check by name is refused too. */
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file, juce::String& reason);

/** The renderer's audio input. The format is chosen by the content, whatever the file is
    called. Refused with a reason: anything but WAV, AIFF and FLAC; sample formats that the
    reader would turn into noise (PCM depths other than 8, 16, 24 and 32 bits in WAV and AIFF)
    or cannot read (64-bit float, compressed WAV, AIFC compressions other than big- and
    little-endian PCM and 32-bit float); a header that declares more audio than the file holds;
    FLAC data that is cut short, corrupt or does not match its checksum; a WAV data chunk before
    its format chunk. Reads never pad: a file cut while it is read, or FLAC data damaged while it
    is read, makes the read fail. */
class AudioInput
{
public:
    ~AudioInput();

    /** The input, or nullptr with the reason in error. */
    static std::unique_ptr<AudioInput> open (std::unique_ptr<juce::InputStream> stream, juce::String& error);

    int getNumChannels() const noexcept { return (int) reader->numChannels; }
    double getSampleRate() const noexcept { return reader->sampleRate; }
    juce::int64 getLengthInSamples() const noexcept { return reader->lengthInSamples; }

    /** Reads numSamples frames from position into the start of buffer (which has the input's
        channel count). False, with the reason in error, when the data stops short. */
    bool read (juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 position, juce::String& error);

private:
    AudioInput (std::unique_ptr<juce::AudioFormatReader> reader, GuardedStream* guard,
        CheckedFlacReader* flacReader);

    std::unique_ptr<juce::AudioFormatReader> reader;
    GuardedStream* guard; // owned by the reader
    CheckedFlacReader* flacReader; // the reader, when the input is FLAC
};
} // namespace zerval::render
