#include "AudioInput.h"

#include <algorithm>
#include <vector>

#include <FLAC/stream_decoder.h>

#include <cstring>

namespace zerval::render
{
/** Passes reads through and remembers when one returned less than was asked for: the readers
    of WAV and AIFF data fill such gaps with silence without saying so. */
class GuardedStream : public juce::InputStream
{
public:
    explicit GuardedStream (std::unique_ptr<juce::InputStream> streamToUse)
        : source (std::move (streamToUse))
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto start = source->getPosition();
        const int got = source->read (destBuffer, maxBytesToRead);

        if (got < maxBytesToRead && ! shortRead)
        {
            shortRead = true;
            shortReadStart = start;
        }

        // The masked chunk IDs read as "JUNK", a chunk every reader skips.
        auto* bytes = static_cast<char*> (destBuffer);
        for (auto id : maskedChunkIds)
            for (int k = 0; k < 4; ++k)
                if (const auto at = id + k - start; at >= 0 && at < got)
                    bytes[at] = "JUNK"[k];

        return got;
    }

    void clearShortRead() noexcept { shortRead = false; }

    /** Positions of chunk IDs that the reader is to see as "JUNK". */
    std::vector<juce::int64> maskedChunkIds;

    bool shortRead = false;
    juce::int64 shortReadStart = 0;

private:
    std::unique_ptr<juce::InputStream> source;
};

namespace
{
    enum class Container
    {
        unknown,
        wav,
        aiff,
        flac
    };

    Container identify (juce::InputStream& in)
    {
        char head[12] = {};
        in.setPosition (0);
        const int got = in.read (head, (int) sizeof (head));
        in.setPosition (0);

        if (got < 4)
            return Container::unknown;

        if (std::memcmp (head, "fLaC", 4) == 0)
            return Container::flac;

        if (got >= 10 && std::memcmp (head, "ID3", 3) == 0)
        {
            // An ID3v2 tag may precede a FLAC stream; its size is stored seven bits a byte.
            juce::int64 tagSize = 10;

            for (int i = 6; i < 10; ++i)
                tagSize += (juce::int64) (head[i] & 0x7f) << (7 * (9 - i));

            char magic[4] = {};
            const bool isFlac =
                in.setPosition (tagSize) && in.read (magic, 4) == 4 && std::memcmp (magic, "fLaC", 4) == 0;
            in.setPosition (0);
            return isFlac ? Container::flac : Container::unknown;
        }

        if (got < 12)
            return Container::unknown;

        if ((std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0)
            && std::memcmp (head + 8, "WAVE", 4) == 0)
            return Container::wav;

        if (std::memcmp (head, "FORM", 4) == 0
            && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0))
            return Container::aiff;

        return Container::unknown;
    }

    const char* nameOf (Container container)
    {
        switch (container)
        {
            case Container::wav: return "WAV";
            case Container::aiff: return "AIFF";
            case Container::flac: return "FLAC";
            case Container::unknown: break;
        }

        return "audio";
    }

    bool isReadableDepth (unsigned int bits, bool isFloat)
    {
        return isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    }

    juce::String depthProblem (Container container, unsigned int bits, bool isFloat)
    {
        return juce::String (bits) + "-bit " + (isFloat ? "float " : "PCM ") + nameOf (container)
               + " is not supported (8, 16, 24 or 32-bit PCM, or 32-bit float)";
    }

    /** Decodes a whole FLAC stream once, before rendering, since the framework's reader fills
        what it cannot decode with silence. */
    class FlacCheck
    {
    public:
        explicit FlacCheck (juce::InputStream& streamToCheck)
            : in (streamToCheck)
        {
        }

        juce::String run()
        {
            auto* decoder = FLAC__stream_decoder_new();

            if (decoder == nullptr)
                return "out of memory";

            FLAC__stream_decoder_set_md5_checking (decoder, true);
            in.setPosition (0);

            if (FLAC__stream_decoder_init_stream (decoder, readCallback, nullptr, nullptr, nullptr,
                    eofCallback, writeCallback, metadataCallback, errorCallback, this)
                != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            {
                FLAC__stream_decoder_delete (decoder);
                return "the FLAC decoder could not start";
            }

            FLAC__stream_decoder_process_until_end_of_stream (decoder);
            const bool checksumMatches = FLAC__stream_decoder_finish (decoder) != 0;
            FLAC__stream_decoder_delete (decoder);
            in.setPosition (0);

            if (! hasInfo)
                return "not a valid FLAC file (no stream information)";

            // Data that stops mid-frame reads as lost sync once the file is used up.
            if (firstError.isNotEmpty() && ! errorAtEnd)
                return "corrupt FLAC data (" + firstError + ")";

            if (declaredFrames > 0 && decodedFrames < declaredFrames)
                return "truncated FLAC: the header declares " + juce::String ((juce::int64) declaredFrames)
                       + " frames, the file holds " + juce::String ((juce::int64) decodedFrames);

            if (firstError.isNotEmpty())
                return "corrupt FLAC data (" + firstError + ")";

            if (! checksumMatches)
                return "corrupt FLAC data (the audio does not match its MD5 checksum)";

            if (declaredFrames > 0xffffffffu || decodedFrames > 0xffffffffu)
                return "FLAC files of more than 4294967295 frames are not supported";

            return {};
        }

    private:
        static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[],
            size_t* bytes, void* self)
        {
            auto& check = *static_cast<FlacCheck*> (self);
            const int got = check.in.read (buffer, (int) juce::jmin (*bytes, (size_t) (1 << 20)));
            *bytes = (size_t) juce::jmax (0, got);
            return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                               : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        }

        static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* self)
        {
            return static_cast<FlacCheck*> (self)->in.isExhausted();
        }

        static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*,
            const FLAC__Frame* frame, const FLAC__int32* const[], void* self)
        {
            static_cast<FlacCheck*> (self)->decodedFrames += frame->header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
            void* self)
        {
            if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
                return;

            auto& check = *static_cast<FlacCheck*> (self);
            check.hasInfo = true;
            check.declaredFrames = metadata->data.stream_info.total_samples;
        }

        static juce::String describe (FLAC__StreamDecoderErrorStatus status)
        {
            switch (status)
            {
                case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "lost sync";
                case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "bad frame header";
                case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "frame checksum mismatch";
                case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM: return "unparseable stream";
                default: break;
            }

            return "decoder error " + juce::String ((int) status);
        }

        static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status,
            void* self)
        {
            auto& check = *static_cast<FlacCheck*> (self);

            // Anything after the last declared frame (a trailing tag, say) is not audio.
            if (check.firstError.isEmpty()
                && (check.declaredFrames == 0 || check.decodedFrames < check.declaredFrames))
            {
                check.firstError = describe (status);
                check.errorAtEnd = check.in.isExhausted();
            }
        }

        juce::InputStream& in;
        bool hasInfo = false;
        FLAC__uint64 declaredFrames = 0, decodedFrames = 0;
        juce::String firstError;
        bool errorAtEnd = false;
    };

    /** What one walk over the chunks of a WAV or AIFF file finds before the framework's reader
        sees them. */
    struct ChunkWalk
    {
        /** Where the chunks that carry only metadata start. The framework's readers parse their
            text (names, comments, XML, broadcast fields) and assert on text that is not UTF-8;
            rendering needs none of it, so the reader is shown them as "JUNK". */
        std::vector<juce::int64> metadataIds;

        /** The largest channel count of any format (WAV) or common (AIFF) chunk, or 0 without one. */
        int channels = 0;

        /** From the first format chunk (WAV) or the first common chunk long enough to name a
            compression (AIFF): what explains a refusal by the framework's reader. */
        bool hasFormat = false;
        juce::uint16 formatTag = 0; ///< WAV, the sub-format's tag for an extensible format
        unsigned int bits = 0; ///< WAV
        char compression[5] = {}; ///< AIFC
    };

    ChunkWalk walkChunks (juce::InputStream& in, Container container)
    {
        ChunkWalk walk;
        const bool bigEndian = container == Container::aiff;
        const char* const audioChunks[] = { "fmt ", "data", "ds64", "fact", "COMM", "SSND", "FVER" };

        in.setPosition (12);

        for (int chunks = 0; chunks < 4096 && ! in.isExhausted(); ++chunks)
        {
            const auto at = in.getPosition();
            char type[4] = {};

            if (in.read (type, 4) != 4)
                break;

            const auto rawLength = bigEndian ? in.readIntBigEndian() : in.readInt();
            const auto length = (juce::int64) (juce::uint32) rawLength;

            if (std::none_of (std::begin (audioChunks), std::end (audioChunks),
                    [&type] (const char* name) { return std::memcmp (type, name, 4) == 0; }))
                walk.metadataIds.push_back (at);

            // The framework's readers take every format or common chunk they meet, so each one's
            // channel count counts.
            if (! bigEndian && std::memcmp (type, "fmt ", 4) == 0)
            {
                auto format = (juce::uint16) in.readShort();
                walk.channels = juce::jmax (walk.channels, (int) (juce::uint16) in.readShort());
                in.skipNextBytes (10); // rate, bytes per second, block size
                const auto bits = (unsigned int) (juce::uint16) in.readShort();

                if (format == 0xfffe && length >= 40)
                {
                    in.skipNextBytes (8); // extension size, valid bits, channel mask
                    format = (juce::uint16) in.readInt(); // the sub-format GUID starts with the tag
                }

                if (! walk.hasFormat)
                {
                    walk.hasFormat = true;
                    walk.formatTag = format;
                    walk.bits = bits;
                }
            }
            else if (bigEndian && std::memcmp (type, "COMM", 4) == 0)
            {
                walk.channels = juce::jmax (walk.channels, (int) (juce::uint16) in.readShortBigEndian());

                if (! walk.hasFormat && length > 18)
                {
                    in.skipNextBytes (16); // frames, bits, rate
                    walk.hasFormat = in.read (walk.compression, 4) == 4;
                }
            }

            // A placeholder length (a stream's "unknown") ends the walk.
            if (length == 0xffffffff || ! in.setPosition (at + 8 + length + (length & 1)))
                break;
        }

        in.setPosition (0);
        return walk;
    }

    /** Why the framework refused a WAV or AIFF file, from what the walk found. */
    juce::String explainRefusal (const ChunkWalk& walk, Container container)
    {
        if (container == Container::aiff)
        {
            if (! walk.hasFormat)
                return "not a valid AIFF file (no usable common chunk)";

            char compression[5] = {};
            std::memcpy (compression, walk.compression, 4);

            for (auto& c : compression)
                if (c != 0 && (c < 0x20 || c > 0x7e))
                    c = '?';

            return "AIFC compression '" + juce::String (compression) + "' is not supported"
                   + " (NONE, twos, sowt or fl32 only)";
        }

        if (! walk.hasFormat)
            return "not a valid WAV file (no usable format chunk)";

        if (walk.formatTag == 3 || walk.formatTag == 1)
            return depthProblem (Container::wav, walk.bits, walk.formatTag == 3);

        return "WAV audio format 0x" + juce::String::toHexString ((int) walk.formatTag).paddedLeft ('0', 4)
               + " is not supported (PCM or float only)";
    }

    std::unique_ptr<juce::AudioFormat> formatFor (Container container)
    {
        switch (container)
        {
            case Container::wav: return std::make_unique<juce::WavAudioFormat>();
            case Container::aiff: return std::make_unique<juce::AiffAudioFormat>();
            case Container::flac: return std::make_unique<juce::FlacAudioFormat>();
            case Container::unknown: break;
        }

        return {};
    }
} // namespace

AudioInput::AudioInput (std::unique_ptr<juce::AudioFormatReader> readerToUse, GuardedStream* guardToUse,
    bool checkReads)
    : reader (std::move (readerToUse))
    , guard (guardToUse)
    , checkEveryRead (checkReads)
{
}

AudioInput::~AudioInput() = default;

std::unique_ptr<AudioInput> AudioInput::open (std::unique_ptr<juce::InputStream> stream, juce::String& error)
{
    if (stream == nullptr)
    {
        error = "it cannot be opened";
        return {};
    }

    const auto container = identify (*stream);

    if (container == Container::unknown)
    {
        error = "not a WAV, AIFF or FLAC file";
        return {};
    }

    if (container == Container::flac)
        if (error = FlacCheck (*stream).run(); error.isNotEmpty())
            return {};

    auto guard = std::make_unique<GuardedStream> (std::move (stream));
    ChunkWalk walk;

    if (container != Container::flac)
    {
        walk = walkChunks (*guard, container);

        // Only mono and stereo are rendered, and the framework's readers assert (once a channel)
        // while they name the channels of a layout of more than 1024.
        if (walk.channels > 2)
        {
            error = juce::String (walk.channels) + " channels (mono or stereo only)";
            return {};
        }

        guard->maskedChunkIds = walk.metadataIds;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (
        formatFor (container)->createReaderFor (guard.get(), false));

    if (reader == nullptr)
    {
        error = container == Container::flac ? juce::String ("not a valid FLAC file")
                                             : explainRefusal (walk, container);
        return {};
    }

    auto* guardPointer = guard.release(); // the reader owns it now
    const bool pcmContainer = container != Container::flac;

    if (pcmContainer && ! isReadableDepth (reader->bitsPerSample, reader->usesFloatingPointData))
    {
        error = depthProblem (container, reader->bitsPerSample, reader->usesFloatingPointData);
        return {};
    }

    std::unique_ptr<AudioInput> input (new AudioInput (std::move (reader), guardPointer, pcmContainer));

    // A header may declare more audio than the file holds: reading the last declared frame
    // shows it before anything is rendered.
    const auto length = input->getLengthInSamples();

    // Only mono and stereo get read at all: the framework's WAV and AIFF readers never finish a
    // read of frames larger than their buffer, which thousands of channels make.
    if (pcmContainer && length > 0 && input->getNumChannels() >= 1 && input->getNumChannels() <= 2)
    {
        juce::AudioBuffer<float> last (juce::jlimit (1, 2, input->getNumChannels()), 1);
        guardPointer->clearShortRead();
        input->reader->read (&last, 0, 1, length - 1, true, true);

        if (guardPointer->shortRead)
        {
            const auto& r = *input->reader;
            const auto bytesPerFrame = (juce::int64) (r.numChannels * r.bitsPerSample / 8);
            const auto dataStart = guardPointer->shortReadStart - (length - 1) * bytesPerFrame;
            const auto present = bytesPerFrame > 0 ? juce::jmax ((juce::int64) 0,
                                     (guardPointer->getTotalLength() - dataStart) / bytesPerFrame)
                                                   : (juce::int64) 0;
            error = "truncated " + juce::String (nameOf (container)) + ": the header declares "
                    + juce::String (length) + " frames, the file holds " + juce::String (present);
            return {};
        }
    }

    return input;
}

bool AudioInput::read (juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 position,
    juce::String& error)
{
    guard->clearShortRead();

    if (! reader->read (&buffer, 0, numSamples, position, true, getNumChannels() > 1)
        || (checkEveryRead && guard->shortRead))
    {
        error = "the audio data stops at frame " + juce::String (position) + " of "
                + juce::String (getLengthInSamples());
        return false;
    }

    return true;
}
} // namespace zerval::render
