#include "settings/SettingsFileCheck.h"

#include "files/RegularFile.h"
#include "settings/SettingsValues.h"
#include "state/StateBlobCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zerval::settings
{
namespace
{
    /** A key as the reason names it: long or odd ones cut short. */
    juce::String quoted (const juce::String& key)
    {
        auto shown = key.substring (0, 40);

        if (shown.containsAnyOf ("\"\n\r\t") || shown.length() < key.length())
            shown = shown.removeCharacters ("\"\n\r\t") + "...";

        return "\"" + shown + "\"";
    }

    /** The framework's base64 form: the size in decimal, a dot, then one character of its own
        alphabet for every six bits. Its decoder allocates the size before it reads a character
        (a negative size wraps round to a huge one) and skips characters it does not know. */
    bool isStateInBase64 (const juce::String& value)
    {
        const auto* text = value.toRawUTF8();
        const auto* dot = std::strchr (text, '.');

        if (dot == nullptr || dot == text || dot - text > 7)
            return false;

        size_t size = 0;

        for (const auto* c = text; c < dot; ++c)
        {
            if (*c < '0' || *c > '9')
                return false;

            size = size * 10 + (size_t) (*c - '0');
        }

        if (size > state::maxStateBytes)
            return false;

        static constexpr const char* alphabet =
            ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        const auto* data = dot + 1;
        const auto characters = std::strlen (data);

        return characters == (size * 8 + 5) / 6 && std::strspn (data, alphabet) == characters;
    }

    juce::String tooManyElements()
    {
        return "it holds more than " + juce::String ((juce::int64) maxSettingsElements) + " XML elements";
    }

    /** elements counts the XML elements of the values checked so far. */
    juce::String checkValue (const SettingsValue& pair, size_t& elements)
    {
        const auto bytes = pair.value.getNumBytesAsUTF8();

        if (pair.key.getNumBytesAsUTF8() > maxSettingsKeyBytes)
            return "it holds a value whose name is longer than " + juce::String ((int) maxSettingsKeyBytes)
                   + " bytes";

        if (pair.key == stateKey)
        {
            if (pair.value.isEmpty() || isStateInBase64 (pair.value))
                return {};

            return "its value " + quoted (pair.key) + " is not a state of at most 1 MiB in base64";
        }

        // The state dialogs start from it, through a constructor that asserts on a path that is
        // not absolute. The app stores full paths.
        if (pair.key == stateFileKey && pair.value.isNotEmpty() && ! pair.value.startsWithChar ('/'))
            return "its value " + quoted (pair.key) + " is not an absolute path";

        // Anything that looks like XML is parsed again: the audio set-up when the device
        // manager restores it, every value when the framework writes the file as XML. The text
        // check reads any length in one pass; the parser only sees what passed it.
        const bool looksLikeXml = pair.value.trimStart().startsWithChar ('<');

        if (looksLikeXml)
            if (auto reason = xmlTextProblem (pair.value.toRawUTF8(), bytes); reason.isNotEmpty())
                return "in its value " + quoted (pair.key) + ", " + reason;

        if (looksLikeXml && (elements += countElements (pair.value)) > maxSettingsElements)
            return tooManyElements();

        if (bytes > maxSettingsValueBytes)
            return "its value " + quoted (pair.key) + " is longer than "
                   + juce::String ((int) maxSettingsValueBytes) + " bytes";

        if (looksLikeXml)
        {
            const auto xml = juce::parseXML (pair.value);

            if (xml == nullptr)
                return "in its value " + quoted (pair.key) + ", its XML is not well-formed";

            if (auto reason = tagCaseProblem (*xml); reason.isNotEmpty())
                return "in its value " + quoted (pair.key) + ", " + reason;

            if (auto reason = elementAfterTextProblem (*xml); reason.isNotEmpty())
                return "in its value " + quoted (pair.key) + ", " + reason;
        }

        return {};
    }
} // namespace

juce::String checkSettingsFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.exists() && ! file.isSymbolicLink())
        return {};

    juce::MemoryBlock data;

    if (const auto read = files::readRegularFile (file, maxBytes, data); read.failed())
        return read.getErrorMessage();

    return checkSettingsData (data, maxBytes);
}

juce::String checkSettingsData (const juce::MemoryBlock& data, juce::int64 maxBytes)
{
    if (data.getSize() == 0)
        return {};

    if ((juce::int64) data.getSize() > maxBytes)
        return "it is larger than " + juce::String (maxBytes) + " bytes";

    const auto read = readSettingsValues (data, maxBytes, maxSettingsValues, maxSettingsElements);

    if (read.error.isNotEmpty())
        return read.error;

    size_t elements = 0;

    for (const auto& pair : read.values)
        if (auto reason = checkValue (pair, elements); reason.isNotEmpty())
            return reason;

    return {};
}

juce::String SetAside::describe (const juce::File& file) const
{
    auto text = file.getFileName() + " could not be read (" + reason + ").";

    if (keptAs != juce::File())
        return text + " It was kept as " + keptAs.getFileName() + " in "
               + keptAs.getParentDirectory().getFullPathName() + ", and the default settings are used.";

    return text + " It could not be moved aside (" + moveError
           + "), so the default settings are used and this session's settings are not saved.";
}

SetAside setAsideIfUnreadable (const juce::File& file, juce::int64 maxBytes)
{
    SetAside result;
    result.reason = checkSettingsFile (file, maxBytes);

    if (! result.needed())
        return result;

    auto target = file.getSiblingFile (file.getFileName() + ".unreadable");

    for (int n = 2; target.exists() || target.isSymbolicLink(); ++n)
        target = file.getSiblingFile (file.getFileName() + ".unreadable-" + juce::String (n));

    // rename() moves the entry itself: a link stays a link, a FIFO is never opened.
    if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        result.keptAs = target;
    else
        result.moveError = juce::String (std::strerror (errno)).toLowerCase();

    return result;
}
} // namespace zerval::settings
