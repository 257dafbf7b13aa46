#include "AudioInput.h"

#include "CheckedFlacReader.h"

#include <algorithm>
#include <vector>

#include <FLAC/stream_decoder.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace zerval::render
{
/** Passes reads through and remembers when one returned less than was asked for: the readers
    of WAV and AIFF data fill such gaps with silence without saying so, and the FLAC reader
    fills what it cannot decode. */
class GuardedStream : public juce::InputStream
{
public:
    explicit GuardedStream (std::unique_ptr<juce::InputStream> streamToUse)
        : source (std::move (streamToUse))
        , lengthAtOpen (source->getTotalLength())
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
            shortReadEnd = start + juce::jmax (0, got);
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

    /** Whether a read since the last clearShortRead stopped before the end the file had when it
        was opened: the file was cut while it was read. */
    bool stoppedBeforeTheEnd() const noexcept { return shortRead && shortReadEnd < lengthAtOpen; }

    /** Positions of chunk IDs that the reader is to see as "JUNK". */
    std::vector<juce::int64> maskedChunkIds;

    bool shortRead = false;
    juce::int64 shortReadStart = 0, shortReadEnd = 0;

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 lengthAtOpen;
};

/** Reads an open file descriptor, which it closes. Like the framework's file stream, its length
    and end follow the file as it is now. */
class DescriptorStream : public juce::InputStream
{
public:
    explicit DescriptorStream (int fileDescriptor)
        : fd (fileDescriptor)
    {
    }

    ~DescriptorStream() override { ::close (fd); }

    juce::int64 getTotalLength() override
    {
        struct stat info;
        return ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
    }

    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jmax ((juce::int64) 0, newPosition);
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        auto* to = static_cast<char*> (destBuffer);
        int got = 0;

        while (got < maxBytesToRead)
        {
            const auto n = ::pread (fd, to + got, (size_t) (maxBytesToRead - got), (off_t) position);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0) // the end, or a read error: either way the data stops here
                break;

            got += (int) n;
            position += n;
        }

        return got;
    }

private:
    int fd;
    juce::int64 position = 0;
};

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file, juce::String& reason)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer; what was checked by name may have
    // been swapped since, so the open file itself is what counts.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
    {
        reason = juce::String (std::strerror (errno)).toLowerCase();
        return {};
    }

    struct stat info;

    if (::fstat (fd, &info) != 0)
        reason = juce::String (std::strerror (errno)).toLowerCase();
    else if (S_ISDIR (info.st_mode))
        reason = "it is a folder";
    else if (S_ISFIFO (info.st_mode))
        reason = "it is a FIFO, not a regular file";
    else if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        reason = "it is a device, not a regular file";
    else if (! S_ISREG (info.st_mode))
        reason = "it is not a regular file";

    if (reason.isNotEmpty())
    {
        ::close (fd);
        return {};
    }

    return std::make_unique<DescriptorStream> (fd);
}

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

        /** How many frames the decode found. */
        juce::int64 getDecodedFrames() const noexcept { return (juce::int64) decodedFrames; }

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

        /** From the first format chunk (WAV) or common chunk (AIFF): what explains a refusal by
            the framework's reader. */
        bool hasFormat = false;
        int formatChannels = 0;
        double rate = 0.0;
        bool rateReadable = false; ///< whether the framework's reader takes this rate at all
        juce::uint16 formatTag = 0; ///< WAV, the sub-format's tag for an extensible format
        unsigned int bits = 0; ///< WAV
        bool hasCompression = false; ///< AIFC: a common chunk long enough to name one
        char compression[5] = {}; ///< AIFC

        /** WAV: a data chunk before any format chunk, which the framework's reader takes as no
            audio at all. */
        bool dataBeforeFormat = false;
    };

    /** An AIFF rate: an 80-bit extended float. The framework's reader takes only positive rates
        from 2 up to below 2^30 Hz, and truncates them to whole hertz. */
    void readAiffRate (const unsigned char bytes[10], ChunkWalk& walk)
    {
        const int exponent = ((bytes[0] & 0x7f) << 8) | bytes[1];
        juce::uint64 mantissa = 0;

        for (int i = 2; i < 10; ++i)
            mantissa = (mantissa << 8) | bytes[i];

        // The largest exponent means infinity or not a number, whatever the mantissa.
        walk.rate = exponent == 0x7fff ? std::numeric_limits<double>::quiet_NaN()
                                       : std::ldexp ((double) mantissa, exponent - 16383 - 63)
                                             * ((bytes[0] & 0x80) != 0 ? -1 : 1);
        walk.rateReadable = (bytes[0] & 0x80) == 0 && bytes[0] > 0x3f && bytes[0] <= 0x40
                            && (bytes[0] != 0x40 || bytes[1] <= 0x1c) && walk.rate >= 1.0;
    }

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

            if (! bigEndian && std::memcmp (type, "data", 4) == 0 && ! walk.hasFormat)
                walk.dataBeforeFormat = true;

            // The framework's readers take every format or common chunk they meet, so each one's
            // channel count counts.
            if (! bigEndian && std::memcmp (type, "fmt ", 4) == 0)
            {
                auto format = (juce::uint16) in.readShort();
                const int channels = (juce::uint16) in.readShort();
                const auto rate = (juce::uint32) in.readInt();
                walk.channels = juce::jmax (walk.channels, channels);
                in.skipNextBytes (6); // bytes per second, block size
                const auto bits = (unsigned int) (juce::uint16) in.readShort();

                if (format == 0xfffe && length >= 40)
                {
                    in.skipNextBytes (8); // extension size, valid bits, channel mask
                    format = (juce::uint16) in.readInt(); // the sub-format GUID starts with the tag
                }

                if (! walk.hasFormat)
                {
                    walk.hasFormat = true;
                    walk.formatChannels = channels;
                    walk.rate = rate;
                    walk.rateReadable = rate > 0 && rate < 0x80000000u; // read as a signed int
                    walk.formatTag = format;
                    walk.bits = bits;
                }
            }
            else if (bigEndian && std::memcmp (type, "COMM", 4) == 0)
            {
                const int channels = (juce::uint16) in.readShortBigEndian();
                walk.channels = juce::jmax (walk.channels, channels);

                if (! walk.hasFormat)
                {
                    walk.hasFormat = true;
                    walk.formatChannels = channels;
                    in.skipNextBytes (6); // frames, bits
                    unsigned char rate[10] = {};
                    in.read (rate, 10);
                    readAiffRate (rate, walk);

                    if (length > 18)
                        walk.hasCompression = in.read (walk.compression, 4) == 4;
                }
            }

            // A placeholder length (a stream's "unknown") ends the walk.
            if (length == 0xffffffff || ! in.setPosition (at + 8 + length + (length & 1)))
                break;
        }

        in.setPosition (0);
        return walk;
    }

    juce::String rateText (double rate)
    {
        return std::abs (rate) < 1.0e15 && rate == std::floor (rate) ? juce::String ((juce::int64) rate)
                                                                     : juce::String (rate);
    }

    /** Why the framework refused a WAV or AIFF file, from what the walk found. */
    juce::String explainRefusal (const ChunkWalk& walk, Container container)
    {
        if (! walk.hasFormat)
            return container == Container::aiff ? "not a valid AIFF file (no usable common chunk)"
                                                : "not a valid WAV file (no usable format chunk)";

        if (walk.formatChannels == 0)
            return "0 channels (mono or stereo only)";

        if (! walk.rateReadable)
            return std::isfinite (walk.rate)
                       ? "unsupported sample rate " + rateText (walk.rate) + " Hz (8000 to 192000 Hz)"
                       : juce::String ("unsupported sample rate (not a finite number)");

        if (container == Container::aiff)
        {
            if (! walk.hasCompression)
                return "not a valid AIFF file (no usable common chunk)";

            char compression[5] = {};
            std::memcpy (compression, walk.compression, 4);

            for (auto& c : compression)
                if (c != 0 && (c < 0x20 || c > 0x7e))
                    c = '?';

            return "AIFC compression '" + juce::String (compression) + "' is not supported"
                   + " (NONE, twos, sowt or fl32 only)";
        }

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
            case Container::flac:
            case Container::unknown: break;
        }

        return {};
    }
} // namespace

AudioInput::AudioInput (std::unique_ptr<juce::AudioFormatReader> readerToUse, GuardedStream* guardToUse,
    CheckedFlacReader* flacReaderToUse)
    : reader (std::move (readerToUse))
    , guard (guardToUse)
    , flacReader (flacReaderToUse)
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

    // Every read goes through the guard, which knows the length the file has now.
    auto guard = std::make_unique<GuardedStream> (std::move (stream));
    const auto container = identify (*guard);

    if (container == Container::unknown)
    {
        error = "not a WAV, AIFF or FLAC file";
        return {};
    }

    juce::int64 flacFrames = 0;

    if (container == Container::flac)
    {
        FlacCheck check (*guard);

        if (error = check.run(); error.isNotEmpty())
            return {};

        flacFrames = check.getDecodedFrames();
    }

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

        if (walk.dataBeforeFormat)
        {
            error = "not a valid WAV file (its data chunk comes before its format chunk)";
            return {};
        }

        guard->maskedChunkIds = walk.metadataIds;
    }

    guard->clearShortRead();
    auto* guardPointer = guard.get();
    std::unique_ptr<juce::AudioFormatReader> reader;
    CheckedFlacReader* flacReader = nullptr;

    if (container == Container::flac)
    {
        auto checked = std::make_unique<CheckedFlacReader> (guard.release(), flacFrames); // owns the guard

        if (! checked->isUsable())
        {
            error = "not a valid FLAC file";
            return {};
        }

        flacReader = checked.get();
        reader = std::move (checked);
    }
    else
    {
        reader.reset (formatFor (container)->createReaderFor (guard.get(), false));

        if (reader == nullptr)
        {
            error = explainRefusal (walk, container);
            return {};
        }

        guard.release(); // the reader owns it now
    }

    const bool pcmContainer = container != Container::flac;

    // The FLAC reader reads its metadata as it opens: the file checked above may have been cut
    // since.
    if (! pcmContainer && guardPointer->stoppedBeforeTheEnd())
    {
        error = "the FLAC data stops short of the end it had when it was checked";
        return {};
    }

    if (pcmContainer && ! isReadableDepth (reader->bitsPerSample, reader->usesFloatingPointData))
    {
        error = depthProblem (container, reader->bitsPerSample, reader->usesFloatingPointData);
        return {};
    }

    std::unique_ptr<AudioInput> input (new AudioInput (std::move (reader), guardPointer, flacReader));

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

    // WAV and AIFF data was checked to be all there, so any short read is a cut; a FLAC reader
    // reads on up to the end of the file, which must be where it was.
    const bool complete = reader->read (&buffer, 0, numSamples, position, true, getNumChannels() > 1);
    const bool cut = flacReader == nullptr ? guard->shortRead : guard->stoppedBeforeTheEnd();

    if (complete && ! cut)
        return true;

    const auto of = " of " + juce::String (getLengthInSamples());

    if (! cut && flacReader != nullptr && flacReader->getFailure().isNotEmpty())
        error = "corrupt FLAC data at frame " + juce::String (flacReader->getFailurePosition()) + of + ": "
                + flacReader->getFailure();
    else
        error = "the audio data stops at frame " + juce::String (position) + of;

    return false;
}
} // namespace zerval::render
