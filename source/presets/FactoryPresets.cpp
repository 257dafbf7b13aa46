#include "presets/FactoryPresets.h"

#include "FactoryPresetData.h"
#include "files/AtomicFile.h"
#include "files/RegularFile.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zerval::presets
{
namespace
{
    constexpr const char* recordFileName = ".installed";

    /** Far more than the names of every factory preset; the record is refused unread above it. */
    constexpr juce::int64 maxRecordBytes = 64 * 1024;

    /** The factory presets' names that the record lists. A record that is not a regular file of
        sensible size (a FIFO, a device, a huge or sparse file someone planted) or not UTF-8 counts
        as empty: it is never read further, and is replaced when the record is next written.
        Other lines are dropped, so a record that is a link to some other file never carries that
        file's lines into the record written next, which everyone can read. */
    juce::StringArray readRecord (const juce::File& record, const juce::Array<FactoryPreset>& presets)
    {
        juce::MemoryBlock data;
        juce::StringArray names;

        if (files::readRegularFile (record, maxRecordBytes, data).failed())
            return names;

        const auto* text = static_cast<const char*> (data.getData());

        if (! juce::CharPointer_UTF8::isValidString (text, (int) data.getSize()))
            return names;

        auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (text, (int) data.getSize()));
        lines.trim();

        for (const auto& preset : presets)
            if (lines.contains (preset.fileName))
                names.add (preset.fileName);

        return names;
    }

    /** A copy left empty or cut short by a full disk: an earlier version wrote those without
        noticing. A preset the user changed and saved is a whole state and stays. */
    bool isDamagedCopy (const juce::File& file, const FactoryPreset& preset)
    {
        if (! files::checkRegularFile (file).isEmpty())
            return false;

        const auto size = file.getSize();

        if (size == 0)
            return true;

        if (size >= (juce::int64) preset.size)
            return false;

        juce::MemoryBlock data;
        return files::readRegularFile (file, (juce::int64) preset.size, data).wasOk()
               && std::memcmp (data.getData(), preset.data, data.getSize()) == 0;
    }
    /** True when the folder (or the link in its place) belongs to neither this user nor the
        administrator. In a shared preset folder anyone can make "Factory" first: as a link into
        one of this user's own folders, where the copies would land, or as a folder everyone can
        write into, which its owner can swap for such a link at any moment. */
    bool madeByAnotherUser (const juce::File& folder)
    {
        struct stat info;
        return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && info.st_uid != ::geteuid()
               && info.st_uid != 0;
    }
} // namespace

juce::Array<FactoryPreset> factoryPresets()
{
    juce::Array<FactoryPreset> presets;

    for (int i = 0; i < FactoryPresetData::namedResourceListSize; ++i)
    {
        FactoryPreset preset;
        preset.fileName = juce::CharPointer_UTF8 (FactoryPresetData::originalFilenames[i]);

        int size = 0;
        preset.data = FactoryPresetData::getNamedResource (FactoryPresetData::namedResourceList[i], size);
        preset.size = (size_t) size;

        if (preset.data != nullptr)
            presets.add (preset);
    }

    return presets;
}

juce::Result installFactoryPresets (const juce::File& presetFolder)
{
    const auto folder = presetFolder.getChildFile (factoryFolderName);

    if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
        return juce::Result::fail ("Could not create " + folder.getFullPathName() + ": "
                                   + (created.failed() ? created.getErrorMessage() : "a file is in the way"));

    // Reading what another user put there is harmless; writing into it is not.
    const bool foreign = madeByAnotherUser (folder);
    const auto write = [foreign] (const juce::File& file, const void* data, size_t size)
    {
        return foreign ? juce::Result::fail ("the folder belongs to another user")
                       : files::replaceFileAtomically (file, data, size);
    };

    const auto record = folder.getChildFile (recordFileName);
    const auto presets = factoryPresets();
    auto installed = readRecord (record, presets);
    bool recordChanged = false;
    juce::StringArray failures;

    for (const auto& preset : presets)
    {
        const auto file = folder.getChildFile (preset.fileName);
        const bool recorded = installed.contains (preset.fileName);

        // Recorded and missing: the user deleted it. Present and whole: the user's to keep.
        const bool copy = file.existsAsFile() ? isDamagedCopy (file, preset) : ! recorded && ! file.exists();

        if (copy)
        {
            if (const auto written = write (file, preset.data, preset.size); written.failed())
            {
                failures.add (preset.fileName + ": " + written.getErrorMessage());
                continue;
            }
        }

        if (! recorded)
        {
            installed.add (preset.fileName);
            recordChanged = true;
        }
    }

    if (recordChanged)
    {
        const auto text = installed.joinIntoString ("\n") + "\n";

        if (const auto written = write (record, text.toRawUTF8(), text.getNumBytesAsUTF8()); written.failed())
            failures.add (juce::String (recordFileName) + ": " + written.getErrorMessage());
    }

    if (! failures.isEmpty())
        return juce::Result::fail (
            "Could not write into " + folder.getFullPathName() + " (" + failures.joinIntoString ("; ") + ")");

    return juce::Result::ok();
}
} // namespace zerval::presets
