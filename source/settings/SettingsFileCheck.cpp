#include "settings/SettingsFileCheck.h"

#include "files/RegularFile.h"
#include "state/StateBlobCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zerval::settings
{
namespace
{
    /** The framework's binary form: a magic number, then a count and pairs of strings, all of it
        compressed after the magic number in the "CPRP" variant. */
    juce::String checkBinary (const juce::MemoryBlock& data, juce::int64 maxBytes)
    {
        if (std::memcmp (data.getData(), "PROP", 4) == 0)
            return {};

        juce::MemoryInputStream compressed (static_cast<const char*> (data.getData()) + 4, data.getSize() - 4,
            false);
        juce::GZIPDecompressorInputStream inflated (compressed);
        char buffer[4096];
        juce::int64 total = 0;

        for (;;)
        {
            const int got = inflated.read (buffer, (int) sizeof (buffer));

            if (got <= 0)
                return {};

            if ((total += got) > maxBytes)
                return "its compressed contents are larger than " + juce::String (maxBytes) + " bytes";
        }
    }
} // namespace

juce::String checkSettingsFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.exists() && ! file.isSymbolicLink())
        return {};

    juce::MemoryBlock data;

    if (const auto read = files::readRegularFile (file, maxBytes, data); read.failed())
        return read.getErrorMessage();

    if (data.getSize() == 0)
        return {};

    // The framework tries its binary form first, known by its magic number.
    if (data.getSize() >= 4
        && (std::memcmp (data.getData(), "PROP", 4) == 0 || std::memcmp (data.getData(), "CPRP", 4) == 0))
        return checkBinary (data, maxBytes);

    const auto* text = static_cast<const char*> (data.getData());

    if (! juce::CharPointer_UTF8::isValidString (text, (int) data.getSize()))
        return "its text is not UTF-8";

    return state::checkXmlText (text, data.getSize());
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
