#include "state/StateBlobCheck.h"

#include "params/ParameterTable.h"
#include "params/ValueCheck.h"

#include <cstring>

namespace zerval::state
{
namespace
{
    constexpr size_t headerBytes = 8;

    /** UTF-8 in its shortest form only. The framework's decoder also takes overlong and
        five-byte forms and decodes them to other characters, some of them ASCII ('&', '<', '"'):
        the parser would then see markup where the scanner below saw plain text. */
    bool isShortestFormUtf8 (const char* text, size_t length) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);

        for (size_t i = 0; i < length;)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra = 0;
            juce::uint32 code = 0, minimum = 0;

            if (lead >= 0xc2 && lead <= 0xdf)
                extra = 1, code = lead & 0x1fu, minimum = 0x80;
            else if (lead >= 0xe0 && lead <= 0xef)
                extra = 2, code = lead & 0x0fu, minimum = 0x800;
            else if (lead >= 0xf0 && lead <= 0xf4)
                extra = 3, code = lead & 0x07u, minimum = 0x10000;
            else
                return false;

            if (i + extra >= length)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                const auto next = bytes[i + k];

                if ((next & 0xc0) != 0x80)
                    return false;

                code = (code << 6) | (next & 0x3fu);
            }

            if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;

            i += extra + 1;
        }

        return true;
    }

    /** A strict reader of the XML subset a state is written in. It accepts only documents whose
        structure it can follow exactly as JUCE's parser would, so the depth it counts is the
        depth the parser will reach. Anything outside that subset is refused. */
    class XmlTextScanner
    {
    public:
        XmlTextScanner (const char* textToScan, size_t numBytes)
            : text (textToScan)
            , length (numBytes)
        {
        }

        juce::String scan()
        {
            skipMisc();

            if (! error.isEmpty())
                return error;

            if (! startTagStartsAt (pos))
                return "it holds no XML element";

            // The parser reads the first element and ignores whatever follows it.
            int depth = 0;

            do
            {
                if (! readContentItem (depth))
                    return error.isEmpty() ? juce::String ("its XML is not well-formed") : error;
            } while (depth > 0);

            return {};
        }

    private:
        static bool isSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

        // Names are ASCII here, and start as XML names must (the parser would assert otherwise).
        static bool isNameStartChar (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        }

        static bool isNameChar (char c) noexcept
        {
            return isNameStartChar (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }

        bool startsWith (size_t at, const char* literal) const noexcept
        {
            const auto n = std::strlen (literal);
            return at + n <= length && std::memcmp (text + at, literal, n) == 0;
        }

        bool startsWithIgnoringCase (size_t at, const char* literal) const noexcept
        {
            const auto n = std::strlen (literal);

            if (at + n > length)
                return false;

            for (size_t i = 0; i < n; ++i)
            {
                const auto c = text[at + i];
                const auto lower = (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;

                if (lower != literal[i])
                    return false;
            }

            return true;
        }

        bool startTagStartsAt (size_t at) const noexcept
        {
            return at + 1 < length && text[at] == '<' && isNameStartChar (text[at + 1]);
        }

        /** Moves past the next occurrence of terminator; false when there is none. */
        bool skipPast (const char* terminator)
        {
            const auto n = std::strlen (terminator);

            for (; pos + n <= length; ++pos)
                if (std::memcmp (text + pos, terminator, n) == 0)
                {
                    pos += n;
                    return true;
                }

            return fail ("its XML is not well-formed");
        }

        bool fail (const char* reason)
        {
            if (error.isEmpty())
                error = reason;

            return false;
        }

        /** White space, comments and processing instructions, which the parser skips alike. */
        bool skipMisc()
        {
            for (;;)
            {
                while (pos < length && isSpace (text[pos]))
                    ++pos;

                if (startsWith (pos, "<!--"))
                {
                    pos += 4;

                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith (pos, "<?"))
                {
                    pos += 2;

                    if (! skipPast ("?>"))
                        return false;
                }
                else if (startsWith (pos, "<!") && ! startsWith (pos, "<![CDATA["))
                    return fail ("its XML holds a document type or entity declaration");
                else
                    return true;
            }
        }

        /** The five named references and numeric ones naming a Unicode character. */
        bool readReference()
        {
            ++pos; // '&'

            for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (startsWithIgnoringCase (pos, name))
                {
                    pos += std::strlen (name);
                    return true;
                }
            }

            if (pos >= length || text[pos] != '#')
                return fail ("its XML refers to an unknown entity");

            ++pos;
            const bool hex = pos < length && (text[pos] == 'x' || text[pos] == 'X');
            pos += hex ? 1 : 0;
            juce::int64 code = 0;
            int digits = 0;

            for (; pos < length && text[pos] != ';'; ++pos, ++digits)
            {
                const int digit =
                    hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[pos])
                        : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);

                if (digit < 0 || digits >= 7)
                    return fail ("its XML holds an invalid character reference");

                code = code * (hex ? 16 : 10) + digit;
            }

            if (pos >= length || digits == 0 || code < 1 || code > 0x10ffff
                || (code >= 0xd800 && code <= 0xdfff))
                return fail ("its XML holds an invalid character reference");

            ++pos; // ';'
            return true;
        }

        bool readQuoted()
        {
            const char quote = text[pos++];

            while (pos < length && text[pos] != quote)
            {
                if (text[pos] == '&')
                {
                    if (! readReference())
                        return false;
                }
                else
                    ++pos;
            }

            if (pos >= length)
                return false;

            ++pos;
            return true;
        }

        bool readStartTag (int& depth)
        {
            ++pos; // '<'

            while (pos < length && isNameChar (text[pos]))
                ++pos;

            for (;;)
            {
                while (pos < length && isSpace (text[pos]))
                    ++pos;

                if (startsWith (pos, "/>"))
                {
                    pos += 2;
                    return true;
                }

                if (startsWith (pos, ">"))
                {
                    ++pos;

                    if (++depth > maxNestingDepth)
                        return fail ("its XML nests elements too deeply");

                    return true;
                }

                if (pos >= length || ! isNameStartChar (text[pos]))
                    return false;

                while (pos < length && isNameChar (text[pos]))
                    ++pos;

                while (pos < length && isSpace (text[pos]))
                    ++pos;

                if (pos >= length || text[pos] != '=')
                    return false;

                ++pos;

                while (pos < length && isSpace (text[pos]))
                    ++pos;

                if (pos >= length || (text[pos] != '"' && text[pos] != '\'') || ! readQuoted())
                    return false;
            }
        }

        /** One element start, element end, CDATA section, run of text or run of skipped items. */
        bool readContentItem (int& depth)
        {
            if (pos >= length)
                return false;

            if (text[pos] != '<')
            {
                while (pos < length && text[pos] != '<')
                {
                    if (text[pos] == '&')
                    {
                        if (! readReference())
                            return false;
                    }
                    else
                        ++pos;
                }

                return true;
            }

            if (startsWith (pos, "</"))
            {
                --depth;
                return skipPast (">");
            }

            if (startsWith (pos, "<![CDATA["))
            {
                pos += 9;
                return skipPast ("]]>");
            }

            // The parser loops for ever on a processing instruction followed by text inside an
            // element; states never hold one there.
            if (startsWith (pos, "<?"))
                return fail ("its XML holds a processing instruction inside an element");

            if (startsWith (pos, "<!--") || startsWith (pos, "<!"))
                return skipMisc();

            if (! startTagStartsAt (pos))
                return false;

            return readStartTag (depth);
        }

        const char* text;
        size_t length;
        size_t pos = 0;
        juce::String error;
    };

    /** Text carries no meaning in a state and cannot become part of a tree; binary attributes
        ("base64:" names) and repeated ones would reach the tree without being checked. */
    juce::String tidy (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        juce::StringArray names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto name = element.getAttributeName (i);

            if (name.startsWith ("base64:"))
                return "it holds binary attributes";

            // XML forbids it, and the tree would keep both while only the first is checked.
            if (names.contains (name))
                return "its XML repeats an attribute";

            names.add (name);
        }

        for (auto* child : element.getChildIterator())
            if (auto reason = tidy (*child); reason.isNotEmpty())
                return reason;

        return {};
    }

    juce::String checkValues (juce::XmlElement& root)
    {
        // The parameter tree finds a parameter's child by its "id" alone, whatever the tag.
        for (auto* child : root.getChildIterator())
        {
            const auto* info = findParameter (child->getStringAttribute ("id"));

            // A missing value keeps the parameter's default, as a missing parameter does.
            if (info == nullptr || ! child->hasAttribute ("value"))
                continue;

            const auto text = child->getStringAttribute ("value");
            float value = 0.0f;
            const auto quoted = juce::String (info->id) + " value \"" + text + "\"";

            switch (checkValueText (*info, text, value))
            {
                case ValueProblem::none: break;
                case ValueProblem::notANumber: return quoted + " is not a number";
                case ValueProblem::outOfRange: return quoted + " is out of range (" + rangeText (*info) + ")";
                case ValueProblem::notWhole:
                    return quoted + " is not a whole number from " + rangeText (*info);
            }

            // The parameter tree reads the value back from this canonical text.
            child->setAttribute ("value", (double) value);
        }

        return {};
    }

    /** The parameter tree would leave a parameter that a state lacks where it is; a state made
        before a parameter existed means that parameter's default (Oversampling: Off). */
    void addMissingParameters (juce::XmlElement& root)
    {
        for (const auto& info : parameterTable())
        {
            bool present = false;

            for (auto* child : root.getChildIterator())
                present = present || child->getStringAttribute ("id") == info.id;

            if (! present)
            {
                auto* child = root.createNewChildElement ("PARAM");
                child->setAttribute ("id", info.id);
                child->setAttribute ("value", (double) effectiveDefault (info));
            }
        }
    }
} // namespace

juce::String checkXmlText (const char* text, size_t length)
{
    if (! isShortestFormUtf8 (text, length))
        return "its text is not UTF-8";

    return XmlTextScanner (text, length).scan();
}

CheckedState checkStateBlob (const void* data, size_t size, const juce::String& rootTag)
{
    auto refuse = [] (const juce::String& reason) { return CheckedState { nullptr, reason }; };

    if (data == nullptr || size <= headerBytes)
        return refuse ("it holds no Zerval state");

    if (size > maxStateBytes)
        return refuse ("it is larger than a Zerval state can be (1 MiB)");

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
        return refuse ("it holds no Zerval state");

    const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength == 0)
        return refuse ("it holds no Zerval state");

    // Like the framework's reader: the declared length, or as much as follows the header,
    // and the text ends at its first zero byte.
    const auto* textStart = bytes + headerBytes;
    const auto available = juce::jmin (declaredLength, size - headerBytes);
    const auto* zero = static_cast<const char*> (std::memchr (textStart, 0, available));
    const auto textLength = zero != nullptr ? (size_t) (zero - textStart) : available;

    if (! juce::CharPointer_UTF8::isValidString (textStart, (int) textLength))
        return refuse ("its text is not UTF-8");

    if (auto reason = checkXmlText (textStart, textLength); reason.isNotEmpty())
        return refuse (reason);

    juce::XmlDocument document (juce::String::fromUTF8 (textStart, (int) textLength));
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
        return refuse ("its XML is not well-formed");

    if (xml->getTagName() != rootTag)
        return refuse ("it holds no Zerval state");

    if (auto reason = tidy (*xml); reason.isNotEmpty())
        return refuse (reason);

    if (auto reason = checkValues (*xml); reason.isNotEmpty())
        return refuse (reason);

    addMissingParameters (*xml);
    return { std::move (xml), {} };
}
} // namespace zerval::state
