#include "settings/SettingsValues.h"

#include "state/StateBlobCheck.h"

#include <algorithm>
#include <cstring>

namespace zerval::settings
{
namespace
{
    juce::String tooManyValues (size_t maxValues)
    {
        return "it holds more than " + juce::String ((juce::int64) maxValues) + " values";
    }

    bool isNameStart (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    /** Why the compressed part of the "CPRP" form must not be read: it inflates to more than
        maxBytes. Read with nothing kept. */
    juce::String inflatedSizeProblem (const char* compressedData, size_t compressedSize, juce::int64 maxBytes)
    {
        juce::MemoryInputStream compressed (compressedData, compressedSize, false);
        juce::GZIPDecompressorInputStream gzip (compressed);
        char buffer[4096];
        juce::int64 total = 0;

        for (int got; (got = gzip.read (buffer, (int) sizeof (buffer))) > 0;)
            if ((total += got) > maxBytes)
                return "its compressed contents are larger than " + juce::String (maxBytes) + " bytes";

        return {};
    }

    /** The framework's binary reader: a little-endian count (0 when fewer than four bytes are
        left), then pairs of strings, each up to a zero byte or the end of the data, until the
        count runs out or the stream is exhausted. The stream is read through the framework's own
        buffer of the same size: a compressed stream that breaks off in the middle loses what it
        decoded in the read that failed, so where its data ends depends on the sizes of the reads.
        No string is longer than maxBytes. */
    SettingsValues readBinaryPairs (juce::InputStream& source, juce::int64 maxBytes, size_t maxValues)
    {
        juce::BufferedInputStream in (source, 2048);
        SettingsValues result;
        int count = in.readInt();
        std::string bytes;

        // A failed read gives a zero byte, as to the framework.
        auto readString = [&] (juce::String& into)
        {
            bytes.clear();

            for (char c; (c = in.readByte()) != 0;)
            {
                if ((juce::int64) bytes.size() >= maxBytes)
                    return false;

                bytes += c;
            }

            if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
                return false;

            into = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
            return true;
        };

        while (--count >= 0 && ! in.isExhausted())
        {
            if (result.values.size() >= maxValues)
                return { {}, tooManyValues (maxValues) };

            SettingsValue pair;

            if (! readString (pair.key) || ! readString (pair.value))
                return { {}, "its text is not UTF-8" };

            if (pair.key.isEmpty())
                return { {}, "it holds a value with an empty name" };

            result.values.push_back (std::move (pair));
        }

        return result;
    }

    /** In a Debug build the framework's XML parser asserts on a declared encoding that is not
        UTF-8 or UTF-16. */
    bool declaresForeignEncoding (const char* text, size_t length)
    {
        const auto* end = text + length;
        const auto* start =
            std::find_if_not (text, end, [] (char c) { return c == ' ' || (c >= 9 && c <= 13); });

        if (end - start < 5 || std::memcmp (start, "<?xml", 5) != 0)
            return false;

        const char close[] = "?>";
        const auto* headerEnd = std::search (start, end, close, close + 2);

        // Valid UTF-8 up to an ASCII character stays valid.
        const auto encoding = juce::String::fromUTF8 (start, (int) (headerEnd - start))
                                  .fromFirstOccurrenceOf ("encoding", false, true)
                                  .fromFirstOccurrenceOf ("=", false, false)
                                  .fromFirstOccurrenceOf ("\"", false, false)
                                  .upToFirstOccurrenceOf ("\"", false, false)
                                  .trim();

        return encoding.isNotEmpty() && ! encoding.startsWithIgnoreCase ("utf-");
    }

    /** The framework's parser builds an attribute's value by appending to a string that grows
        by only what each piece needs: every reference, and the text between two references,
        copies the value read so far, so the time grows with the square of the attribute's length
        (4 MiB of references: 10 s in a Debug build here, far longer under the sanitizers). The estimate is the references of each attribute times its length. The
        text has passed the state text check, so comments, CDATA sections and processing
        instructions are closed and tags are well-formed. */
    bool attributesTooCostly (const char* text, size_t length)
    {
        constexpr double budgetBytes = 1 << 28;
        double cost = 0;
        bool inTag = false;

        auto skipPast = [&] (size_t& pos, const char* terminator)
        {
            const auto n = std::strlen (terminator);
            const auto* found = std::search (text + pos, text + length, terminator, terminator + n);
            pos = found == text + length ? length : (size_t) (found - text) + n;
        };

        for (size_t pos = 0; pos < length;)
        {
            const auto c = text[pos];

            if (! inTag)
            {
                if (c != '<')
                    ++pos;
                else if (std::strncmp (text + pos, "<!--", std::min<size_t> (4, length - pos)) == 0)
                    skipPast (pos, "-->");
                else if (std::strncmp (text + pos, "<![CDATA[", std::min<size_t> (9, length - pos)) == 0)
                    skipPast (pos, "]]>");
                else if (std::strncmp (text + pos, "<?", std::min<size_t> (2, length - pos)) == 0)
                    skipPast (pos, "?>");
                else
                {
                    inTag = true;
                    ++pos;
                }
            }
            else if (c == '"' || c == '\'')
            {
                const auto* end =
                    static_cast<const char*> (std::memchr (text + pos + 1, c, length - pos - 1));
                const auto valueEnd = end != nullptr ? (size_t) (end - text) : length;
                const auto references = std::count (text + pos + 1, text + valueEnd, '&');
                cost += (double) references * (double) (valueEnd - pos);
                pos = valueEnd + 1;
            }
            else
            {
                inTag = c != '>';
                ++pos;
            }
        }

        return cost > budgetBytes;
    }

    /** The framework reads "VALUE" children of a "PROPERTIES" root with a non-empty "name": the
        value is the first child element as single-line XML, else the "val" attribute. */
    SettingsValues readXml (const char* text, size_t length, size_t maxValues, size_t maxElements)
    {
        if (auto reason = xmlTextProblem (text, length); reason.isNotEmpty())
            return { {}, reason };

        if (countElements (text, length) > maxElements)
            return { {}, "it holds more than " + juce::String ((juce::int64) maxElements) + " XML elements" };

        SettingsValues result;
        const auto document = juce::parseXML (juce::String::fromUTF8 (text, (int) length));

        if (document == nullptr)
            return result;

        if (auto reason = tagCaseProblem (*document); reason.isNotEmpty())
            return { {}, reason };

        if (auto reason = elementAfterTextProblem (*document); reason.isNotEmpty())
            return { {}, reason };

        if (document->getTagName() != "PROPERTIES")
            return result;

        for (auto* element : document->getChildIterator())
        {
            if (element->getTagName() != "VALUE")
                continue;

            auto name = element->getStringAttribute ("name");

            if (name.isEmpty())
                continue;

            if (result.values.size() >= maxValues)
                return { {}, tooManyValues (maxValues) };

            auto* child = element->getFirstChildElement();
            result.values.push_back ({ std::move (name),
                child != nullptr
                    ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                    : element->getStringAttribute ("val") });
        }

        return result;
    }
} // namespace

juce::String tagCaseProblem (const juce::XmlElement& element)
{
    for (const auto* known : { "PROPERTIES", "VALUE", "DEVICESETUP", "MIDIINPUT" })
        if (element.getTagName().equalsIgnoreCase (known) && element.getTagName() != known)
            return "its XML spells the tag " + juce::String (known) + " in other cases";

    for (const auto* child : element.getChildIterator())
        if (auto reason = tagCaseProblem (*child); reason.isNotEmpty())
            return reason;

    return {};
}

juce::String elementAfterTextProblem (const juce::XmlElement& element)
{
    bool afterText = false;

    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            afterText = true;
        else if (afterText)
            return "its XML holds an element after text";
        else if (auto reason = elementAfterTextProblem (*child); reason.isNotEmpty())
            return reason;
    }

    return {};
}

juce::String xmlTextProblem (const char* text, size_t length)
{
    // The parser ends the text at a zero byte and may then read only part of what was checked.
    if (std::memchr (text, 0, length) != nullptr)
        return "its text holds a zero byte";

    if (! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return "its text is not UTF-8";

    if (auto reason = state::checkXmlText (text, length); reason.isNotEmpty())
        return reason;

    if (declaresForeignEncoding (text, length))
        return "its XML declares an encoding other than UTF-8";

    if (attributesTooCostly (text, length))
        return "its XML holds an attribute of too many references for its length";

    return {};
}

size_t countElements (const char* text, size_t length)
{
    size_t count = 0;

    for (const auto* c = static_cast<const char*> (std::memchr (text, '<', length)); c != nullptr;
         c = static_cast<const char*> (std::memchr (c + 1, '<', length - (size_t) (c + 1 - text))))
        if (c + 1 < text + length && isNameStart (c[1]))
            ++count;

    return count;
}

size_t countElements (const juce::String& text)
{
    return countElements (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

SettingsValues readSettingsValues (const juce::MemoryBlock& data, juce::int64 maxBytes, size_t maxValues,
    size_t maxElements)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();

    // The framework tries its binary forms first, known by their magic numbers.
    if (size >= 4 && std::memcmp (bytes, "PROP", 4) == 0)
    {
        juce::MemoryInputStream in (bytes + 4, size - 4, false);
        return readBinaryPairs (in, maxBytes, maxValues);
    }

    if (size >= 4 && std::memcmp (bytes, "CPRP", 4) == 0)
    {
        if (auto reason = inflatedSizeProblem (bytes + 4, size - 4, maxBytes); reason.isNotEmpty())
            return { {}, reason };

        // Read again as the framework reads it, now that it is known to inflate to little enough.
        juce::MemoryInputStream compressed (bytes + 4, size - 4, false);
        juce::GZIPDecompressorInputStream gzip (compressed);
        return readBinaryPairs (gzip, maxBytes, maxValues);
    }

    return readXml (bytes, size, maxValues, maxElements);
}
} // namespace zerval::settings
