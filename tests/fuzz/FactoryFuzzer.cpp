// libFuzzer target: the factory preset installer in a preset folder that someone else could write
// into (a shared folder). Each input plants a record of copied presets (Factory/.installed) and one
// preset file, each as a regular file with the input's text or as something hostile in its place,
// then installs twice and checks what the installer left behind.
//
// Input: byte 0 chooses what stands in place of the record, byte 1 what stands in place of the
// preset that byte 2 chooses; the rest is the record's text, then a zero byte, then the preset's.

#include "FuzzSupport.h"
#include "presets/FactoryPresets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* recordName = ".installed";

enum class Planted
{
    nothing,
    text, ///< a regular file holding the input's text
    emptyFile,
    factoryPrefix, ///< the first bytes of the factory preset itself, as a copy cut short leaves
    fifo,
    linkToDevZero,
    folder,
    linkToOutside, ///< a link to a file outside the folder holding the input's text
    danglingLink,
    linkToItself,
    sparseHugeFile,
    count
};

Planted plantedFrom (uint8_t byte) { return (Planted) (byte % (int) Planted::count); }

/** A folder of this process's own in memory-backed storage where there is some; each input
    empties it, and it goes when the process exits. */
const juce::File& scratchFolder()
{
    static std::string path;
    static const juce::File folder = []
    {
        const juce::File shm ("/dev/shm");
        const auto base =
            shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        const auto created = base.getChildFile ("zerval-factory-fuzzer-" + juce::String (getpid()));
        path = created.getFullPathName().toStdString();
        std::atexit ([] { ::rmdir (path.c_str()); });
        return created;
    }();
    return folder;
}

std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

void writeFile (const std::string& path, const void* data, size_t size)
{
    const int fd = ::open (path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);

    if (fd < 0 || (size > 0 && ::write (fd, data, size) != (ssize_t) size))
        __builtin_trap();

    ::close (fd);
}

void plant (Planted what, const juce::File& place, const juce::File& outside, const std::string& text,
    const juce::MemoryBlock& factoryData)
{
    const auto path = pathOf (place);
    bool ok = true;

    switch (what)
    {
        case Planted::nothing: break;
        case Planted::text: writeFile (path, text.data(), text.size()); break;
        case Planted::emptyFile: writeFile (path, nullptr, 0); break;
        case Planted::factoryPrefix:
            writeFile (path, factoryData.getData(),
                text.size() % juce::jmax ((size_t) 1, factoryData.getSize()));
            break;
        case Planted::fifo: ok = ::mkfifo (path.c_str(), 0666) == 0; break;
        case Planted::linkToDevZero: ok = ::symlink ("/dev/zero", path.c_str()) == 0; break;
        case Planted::folder: ok = ::mkdir (path.c_str(), 0755) == 0; break;
        case Planted::linkToOutside:
            writeFile (pathOf (outside), text.data(), text.size());
            ok = ::symlink (pathOf (outside).c_str(), path.c_str()) == 0;
            break;
        case Planted::danglingLink: ok = ::symlink ("no such file", path.c_str()) == 0; break;
        case Planted::linkToItself:
            ok = ::symlink (place.getFileName().toRawUTF8(), path.c_str()) == 0;
            break;
        case Planted::sparseHugeFile:
        {
            const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ok = fd >= 0 && ::ftruncate (fd, (off_t) 4 << 30) == 0;
            ::close (fd);
            break;
        }
        case Planted::count: break;
    }

    if (! ok)
        __builtin_trap();
}

/** What a folder entry is, without following links; a regular file's contents when small. */
struct Entry
{
    mode_t type = 0;
    off_t size = 0;
    std::string contents;

    bool operator== (const Entry& other) const
    {
        return type == other.type && size == other.size && contents == other.contents;
    }
};

Entry entryAt (const std::string& path)
{
    struct stat info;

    if (::lstat (path.c_str(), &info) != 0)
        return {};

    Entry entry { (mode_t) (info.st_mode & S_IFMT), info.st_size, {} };

    if (S_ISREG (info.st_mode) && info.st_size <= 1 << 20)
    {
        const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char buffer[4096];

        for (ssize_t n; fd >= 0 && (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
            entry.contents.append (buffer, (size_t) n);

        ::close (fd);
    }

    return entry;
}

std::map<std::string, Entry> entriesOf (const juce::File& folder)
{
    std::map<std::string, Entry> entries;

    if (auto* dir = ::opendir (pathOf (folder).c_str()))
    {
        while (const auto* e = ::readdir (dir))
            if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                entries[e->d_name] = entryAt (pathOf (folder) + "/" + e->d_name);

        ::closedir (dir);
    }

    return entries;
}

/** A copy an earlier version could have left: empty, or the factory preset cut short. */
bool isDamagedCopy (const Entry& entry, const juce::MemoryBlock& factoryData)
{
    return entry.type == S_IFREG
           && (entry.size == 0
               || ((size_t) entry.size < factoryData.getSize()
                   && std::memcmp (entry.contents.data(), factoryData.getData(), entry.contents.size())
                          == 0));
}

bool isFactoryName (const juce::String& name, const juce::Array<zerval::presets::FactoryPreset>& all)
{
    for (const auto& preset : all)
        if (preset.fileName == name)
            return true;

    return false;
}

/** True when the folder holds nothing but the factory presets, the record and what was planted:
    the installer leaves no temporary file behind. */
bool holdsOnlyKnownNames (const std::map<std::string, Entry>& entries,
    const juce::Array<zerval::presets::FactoryPreset>& all)
{
    for (const auto& [name, entry] : entries)
    {
        bool known = name == recordName;

        for (const auto& preset : all)
            known = known || name == preset.fileName.toStdString();

        if (! known)
            return false;
    }

    return true;
}
/** Installs, and crashes when that took far longer than it ever should: a read that blocks (on a
    FIFO, say) can be cut short by the fuzzer's own timer signal and then look like a success. */
juce::Result installWithinReason (const juce::File& presetFolder)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = zerval::presets::installFactoryPresets (presetFolder);

    if (juce::Time::getMillisecondCounterHiRes() - start > 5000.0)
    {
        std::fprintf (stderr, "installing took more than 5 s: it blocked or read far too much\n");
        std::abort();
    }

    return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const zerval::fuzz::InputScope scope;
    namespace presets = zerval::presets;

    if (size < 3)
        return 0;

    const auto all = presets::factoryPresets();
    const auto recordPlanted = plantedFrom (data[0]);
    const auto presetPlanted = plantedFrom (data[1]);
    const auto& chosen = all.getReference (data[2] % all.size());
    const juce::MemoryBlock chosenData (chosen.data, chosen.size);

    const std::string rest (reinterpret_cast<const char*> (data + 3), size - 3);
    const auto split = rest.find ('\0');
    const auto recordText = rest.substr (0, split);
    const auto presetText = split == std::string::npos ? std::string() : rest.substr (split + 1);

    const auto run = scratchFolder().getChildFile ("run");
    run.deleteRecursively();

    const auto presetFolder = run.getChildFile ("Presets");
    const auto factory = presetFolder.getChildFile (presets::factoryFolderName);
    const auto outside = run.getChildFile ("outside");

    if (! factory.createDirectory().wasOk() || ! outside.createDirectory().wasOk())
        __builtin_trap();

    plant (recordPlanted, factory.getChildFile (recordName), outside.getChildFile ("record"), recordText, {});
    plant (presetPlanted, factory.getChildFile (chosen.fileName), outside.getChildFile ("preset"), presetText,
        chosenData);

    // The installer reads a record only when it is a regular file, or a link to one.
    const bool recordReadable = recordPlanted == Planted::text || recordPlanted == Planted::linkToOutside;
    const auto before = entriesOf (factory);
    const auto outsideBefore = entriesOf (outside);
    const auto result = installWithinReason (presetFolder);

    // Only a folder in the record's place stops it, and a failure says why.
    if (result.failed() != (recordPlanted == Planted::folder)
        || (result.failed() && result.getErrorMessage().isEmpty()))
        __builtin_trap();

    const auto after = entriesOf (factory);

    // Nothing is written through a link, and nothing is left half-done.
    if (entriesOf (outside) != outsideBefore || ! holdsOnlyKnownNames (after, all))
        __builtin_trap();

    for (const auto& preset : all)
    {
        const auto name = preset.fileName.toStdString();
        const juce::MemoryBlock factoryData (preset.data, preset.size);
        const std::string whole (static_cast<const char*> (preset.data), preset.size);
        const auto was = before.find (name);
        const auto is = after.find (name);

        if (was == before.end())
        {
            // Missing before: copied whole, unless the record names it (the user deleted it).
            if (is == after.end() ? ! recordReadable || recordText.find (name) == std::string::npos
                                  : ! (is->second.type == S_IFREG && is->second.contents == whole))
                __builtin_trap();
        }
        else if (isDamagedCopy (was->second, factoryData))
        {
            if (is == after.end() || is->second.type != S_IFREG || is->second.contents != whole)
                __builtin_trap();
        }
        else if (is == after.end()
                 || ! (is->second == was->second
                       || (is->second.type == S_IFREG && is->second.contents == whole)))
        {
            // Anything else someone put there stays, unless it was a link to a copy cut short.
            __builtin_trap();
        }
    }

    if (result.wasOk())
    {
        // The record names every factory preset. It is a regular file again, unless it was a
        // link to a record that needed no change.
        const auto record = after.find (recordName);
        const bool keptLink = record != after.end() && recordPlanted == Planted::linkToOutside
                              && record->second == before.at (recordName);

        if (record == after.end() || (record->second.type != S_IFREG && ! keptLink))
            __builtin_trap();

        const auto& text = keptLink ? recordText : record->second.contents;
        // Lines count with their surrounding white space trimmed, as the installer reads them.
        auto names = juce::StringArray::fromLines (juce::String::fromUTF8 (text.data(), (int) text.size()));
        names.trim();

        for (const auto& preset : all)
            if (! names.contains (preset.fileName))
                __builtin_trap();

        // A record written anew holds those names and nothing else: never lines of a file that
        // a link (or a hard link) planted in its place leads to.
        const auto planted = before.find (recordName);

        if (planted == before.end() || ! (record->second == planted->second))
            for (const auto& line : names)
                if (line.isNotEmpty() && ! isFactoryName (line, all))
                    __builtin_trap();
    }

    // A second opening finds nothing to do.
    const auto again = installWithinReason (presetFolder);

    if (again.wasOk() != result.wasOk() || entriesOf (factory) != after)
        __builtin_trap();

    run.deleteRecursively();
    return 0;
}
