/*
 * Decodes FLAC through libFLAC and fails the read when the data is damaged or short. libFLAC pulls
 * bytes from the input stream through the callbacks and hands back one frame at a time, which
 * write() keeps in decoded with its position in decodedStart and decodedLength. readSamples()
 * copies out of that frame and calls decodeAt() when the wanted sample lies outside it. The
 * callbacks and decodeAt() share failure, which keeps the first reason; once it is set, later
 * reads are refused. The constructor has to get through the metadata first, because that sets the
 * channel count and sizes the buffers.
 */
#include "CheckedFlacReader.h"

#include <algorithm>
#include <cstring>

namespace zerval::render
{
// libFLAC takes plain function pointers, so these are static and get the reader back from self,
// the pointer the constructor passes at initialisation.
struct CheckedFlacReader::Callbacks
{
    static CheckedFlacReader& reader (void* self) { return *static_cast<CheckedFlacReader*> (self); }

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
        void* self)
    {
        // The cap of 1 MiB keeps the size within int. A negative result becomes zero bytes, so a
        // failed read reaches libFLAC as the end of the stream.
        const int got = reader (self).input->read (buffer, (int) std::min (*bytes, (size_t) (1 << 20)));
        *bytes = (size_t) std::max (0, got);
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                           : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self)
    {
        return reader (self).input->setPosition ((juce::int64) offset)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self)
    {
        *offset = (FLAC__uint64) reader (self).input->getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* bytes,
        void* self)
    {
        const auto total = reader (self).input->getTotalLength();

        if (total < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;

        *bytes = (FLAC__uint64) total;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* self)
    {
        return reader (self).input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
        const FLAC__int32* const buffer[], void* self)
    {
        auto& r = reader (self);
        const auto& header = frame->header;

        // The stream information said how many channels every frame has; a frame that
        // disagrees is damage the checksums did not catch.
        if (header.channels != r.numChannels || header.bits_per_sample < 1 || header.bits_per_sample > 32)
        {
            if (r.failure.isEmpty())
                r.failure = "a frame does not match the stream information";

            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        const int frames = (int) header.blocksize;
        // Samples are moved to the top of the int, so full scale is the same at any depth: at 16
        // bits the shift is 16 and 1 becomes 65536. The range check above keeps the shift between
        // 0 and 31.
        const int shift = 32 - (int) header.bits_per_sample;

        for (unsigned int channel = 0; channel < r.numChannels; ++channel)
        {
            auto& to = r.decoded[channel];
            // The buffer only grows, so it may hold stale samples past the frame; decodedLength,
            // not its size, marks what is valid.
            to.resize ((size_t) std::max (frames, (int) to.size()));

            for (int i = 0; i < frames; ++i)
                to[(size_t) i] = (int) ((FLAC__uint32) buffer[channel][i] << shift);
        }

        // Without a sample number the frame is taken to follow the previous one. decodeAt() keeps
        // the sum right by setting the start to the expected position and the length to 0.
        r.decodedStart = header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                             ? (juce::int64) header.number.sample_number
                             : r.decodedStart + r.decodedLength;
        r.decodedLength = frames;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* data, void* self)
    {
        if (data->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        auto& r = reader (self);
        const auto& info = data->data.stream_info;
        r.sampleRate = info.sample_rate;
        r.bitsPerSample = info.bits_per_sample;
        r.numChannels = info.channels;

        // Zero means the total is unknown; the length given to the constructor then stands.
        if (info.total_samples > 0)
            r.lengthInSamples = (juce::int64) info.total_samples;

        r.usable = info.sample_rate > 0 && info.channels > 0 && info.bits_per_sample > 0
                   && info.bits_per_sample <= 32;
        r.decoded.assign (info.channels, std::vector<int> (info.max_blocksize));
    }

    // libFLAC can carry on after reporting an error, so the reason is stored here and checked
    // after each decoding call.
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self)
    {
        auto& r = reader (self);

        if (r.failure.isNotEmpty())
            return;

        switch (status)
        {
            case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: r.failure = "lost sync"; break;
            case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: r.failure = "bad frame header"; break;
            case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
                r.failure = "frame checksum mismatch";
                break;
            case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
                r.failure = "unparseable stream";
                break;
            default: r.failure = "decoder error " + juce::String ((int) status); break;
        }
    }
};

CheckedFlacReader::CheckedFlacReader (juce::InputStream* stream, juce::int64 decodedFrames)
    : juce::AudioFormatReader (stream, "FLAC")
{
    // Set before the metadata is processed, since the metadata callback may replace it.
    lengthInSamples = decodedFrames;
    usesFloatingPointData = false;
    decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return;

    if (FLAC__stream_decoder_init_stream (decoder, Callbacks::read, Callbacks::seek, Callbacks::tell,
            Callbacks::length, Callbacks::atEnd, Callbacks::write, Callbacks::metadata, Callbacks::error,
            this)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return;

    if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || failure.isNotEmpty())
        usable = false;
}

CheckedFlacReader::~CheckedFlacReader()
{
    // The base class destructor, which releases the stream, runs after this, so the decoder never
    // outlives its input.
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoder);
}

// Makes the frame holding sample the current one. With a frame of 4096 samples at 4096, sample
// 8192 simply decodes the next frame, while 10000 needs a seek.
bool CheckedFlacReader::decodeAt (juce::int64 sample)
{
    const auto next = decodedStart + decodedLength;

    if (sample != next)
    {
        // Emptied first, so that a length above 0 after the seek means the seek itself delivered a
        // frame.
        decodedLength = 0;

        if (! FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) sample))
        {
            if (failure.isEmpty())
                failure = "seek failed";

            return false;
        }

        // A libFLAC seek delivers the target frame trimmed to start at the sample: seeking to
        // 10000 in a frame covering 8192 to 12287 gives 2288 samples from 10000.
        if (decodedLength > 0 && decodedStart == sample)
            return failure.isEmpty();
    }

    // One frame a call; a call that finds none (the end, or a frame it had to skip) fails.
    const auto before = decodedStart + decodedLength;
    decodedStart = before;
    decodedLength = 0;

    if (! FLAC__stream_decoder_process_single (decoder) || failure.isNotEmpty())
        return false;

    // A frame starting anywhere but the expected position means a gap: 12288 arriving where 8192
    // was due is refused, not passed off as the missing audio.
    if (decodedLength == 0 || decodedStart != before || sample < decodedStart
        || sample >= decodedStart + decodedLength)
    {
        if (failure.isEmpty())
            failure = decodedLength == 0 ? "the data ends early" : "frames are missing";

        return false;
    }

    return true;
}

bool CheckedFlacReader::readSamples (int* const* destChannels, int numDestChannels,
    int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples)
{
    if (! usable || decoder == nullptr || failure.isNotEmpty())
        return false;

    while (numSamples > 0)
    {
        if (startSampleInFile < decodedStart || startSampleInFile >= decodedStart + decodedLength)
        {
            if (! decodeAt (startSampleInFile))
            {
                // Marks the first sample that could not be supplied; earlier parts of the same
                // request are already in the destination.
                failedAt = startSampleInFile;
                return false;
            }
        }

        const auto from = (size_t) (startSampleInFile - decodedStart);
        // Copies up to the end of the frame at most. For 1000 samples from 4000 with a frame
        // ending at 4096, the first pass copies 96 and the next decodes for the other 904.
        const int n =
            (int) std::min ((juce::int64) numSamples, decodedStart + decodedLength - startSampleInFile);

        for (int channel = 0; channel < numDestChannels; ++channel)
            if (destChannels[channel] != nullptr)
            {
                // Destination channels beyond the file's repeat its last one, so mono fills both
                // sides of a stereo buffer.
                const auto& source = decoded[(size_t) std::min (channel, (int) numChannels - 1)];
                std::memcpy (destChannels[channel] + startOffsetInDestBuffer, source.data() + from,
                    (size_t) n * sizeof (int));
            }

        startOffsetInDestBuffer += n;
        startSampleInFile += n;
        numSamples -= n;
    }

    return true;
}
} // namespace zerval::render
