#include "vst3/Vst3StateParts.h"

#include <cstdint>
#include <cstring>

namespace zerval::vst3
{
namespace
{
    constexpr char identifier[] = "JUCEPrivateData";
    constexpr std::size_t identifierBytes = sizeof (identifier) - 1;
    constexpr std::size_t sizeBytes = 8; // the private part's size, little-endian
    constexpr std::size_t gapBytes = 8; // zeros between the plug-in's blob and the private part

    // The framework's variant markers (juce_Variant.cpp).
    constexpr unsigned char boolTrueMarker = 2;
    constexpr unsigned char boolFalseMarker = 3;

    /** Reads the private part in the one form the wrapper writes it (ValueTree::writeToStream of
        a tree with no children and at most one property, "Bypass", holding a bool). */
    class PrivatePartReader
    {
    public:
        PrivatePartReader (const unsigned char* bytes, std::size_t numBytes)
            : data (bytes)
            , length (numBytes)
        {
        }

        /** False when the bytes are anything but that tree; otherwise bypass is what it holds. */
        bool read (std::optional<bool>& bypass)
        {
            int numProperties = 0, numChildren = 0;

            if (! readText (identifier) || ! readCount (numProperties) || numProperties > 1)
                return false;

            // The framework reads a tree without the property as not bypassed.
            bypass = false;

            if (numProperties == 1)
            {
                unsigned char marker = 0;
                int valueBytes = 0;

                if (! readText ("Bypass") || ! readCount (valueBytes) || valueBytes != 1
                    || ! readByte (marker))
                    return false;

                if (marker != boolTrueMarker && marker != boolFalseMarker)
                    return false;

                bypass = marker == boolTrueMarker;
            }

            return readCount (numChildren) && numChildren == 0 && pos == length;
        }

    private:
        bool readByte (unsigned char& byte)
        {
            if (pos >= length)
                return false;

            byte = data[pos++];
            return true;
        }

        /** A zero-terminated text equal to `expected`. */
        bool readText (const char* expected)
        {
            const auto n = std::strlen (expected) + 1;

            if (length - pos < n || std::memcmp (data + pos, expected, n) != 0)
                return false;

            pos += n;
            return true;
        }

        /** The framework's compressed int (OutputStream::writeCompressedInt): a byte that holds
            the number of bytes following (and 0x80 for a negative number), then those bytes,
            least significant first. Only small counts that are not negative are taken. */
        bool readCount (int& count)
        {
            unsigned char head = 0;

            if (! readByte (head) || head > 1)
                return false;

            unsigned char value = 0;

            if (head == 1 && ! readByte (value))
                return false;

            count = value;
            return true;
        }

        const unsigned char* data;
        std::size_t length;
        std::size_t pos = 0;
    };
} // namespace

std::optional<Vst3StateParts> splitVst3State (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr)
        return Vst3StateParts {};

    if (size < identifierBytes + sizeBytes
        || std::memcmp (bytes + size - identifierBytes, identifier, identifierBytes) != 0)
        return Vst3StateParts { size, {} };

    std::uint64_t privateBytes = 0;
    const auto* sizeAt = bytes + size - identifierBytes - sizeBytes;

    for (std::size_t i = 0; i < sizeBytes; ++i)
        privateBytes |= (std::uint64_t) sizeAt[i] << (8 * i);

    const auto room = size - identifierBytes - sizeBytes;

    if (room < gapBytes || privateBytes > room - gapBytes)
        return std::nullopt;

    const auto privateStart = room - (std::size_t) privateBytes;
    Vst3StateParts parts { privateStart - gapBytes, {} };

    for (std::size_t i = parts.pluginBytes; i < privateStart; ++i)
        if (bytes[i] != 0)
            return std::nullopt;

    // The wrapper writes the part only with something in it; an empty one is read as nothing.
    if (privateBytes > 0
        && ! PrivatePartReader (bytes + privateStart, (std::size_t) privateBytes).read (parts.bypass))
        return std::nullopt;

    return parts;
}
} // namespace zerval::vst3
