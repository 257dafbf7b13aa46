#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>

#include <vector>

namespace zerval::render
{
/** Reads FLAC audio with libFLAC and says when the data goes bad. The framework's FLAC reader
    fills whatever it cannot decode with silence, so data damaged after it was checked
    (overwritten, or cut and grown again) would come out silent; this reader fails the read
    instead and keeps the reason. Samples come out as the framework's reader gives them
    (left-aligned 32-bit integers), so both render alike. Made for reading from the start on; a
    read elsewhere seeks. */
class CheckedFlacReader : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream. decodedFrames is the stream's length as a full decode
        found it, for streams whose information gives none. */
    CheckedFlacReader (juce::InputStream* stream, juce::int64 decodedFrames);
    ~CheckedFlacReader() override;

    /** Whether the stream information was read and describes audio that can be read. */
    bool isUsable() const noexcept { return usable; }

    /** Why a read failed ("lost sync", "frame checksum mismatch", ...), or empty. */
    const juce::String& getFailure() const noexcept { return failure; }

    /** The first frame that a failed read could not give. */
    juce::int64 getFailurePosition() const noexcept { return failedAt; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
        juce::int64 startSampleInFile, int numSamples) override;

private:
    struct Callbacks;

    /** Makes the decoded block hold the frame at sample: the next block, or a seek. */
    bool decodeAt (juce::int64 sample);

    FLAC__StreamDecoder* decoder = nullptr;
    bool usable = false;
    juce::String failure;
    juce::int64 failedAt = 0;

    // The last decoded block: frames [decodedStart, decodedStart + decodedLength).
    std::vector<std::vector<int>> decoded;
    juce::int64 decodedStart = 0;
    int decodedLength = 0;

    JUCE_DECLARE_NON_COPYABLE (CheckedFlacReader)
};
} // namespace zerval::render
