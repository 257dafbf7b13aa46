/*
 * Picks between a shared and a personal preset folder by testing the file system on each call, so
 * the answer can change as folders appear or permissions change. get() decides, create() makes the
 * chosen folder and falls back when the shared one fails, and listSubFolders() reads whatever
 * get() returns. The one remembered decision is sharedRefused, which stays set for the life of the
 * object.
 */
#include "presets/PresetFolder.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace zerval
{
namespace
{
    constexpr const char* presetPath = "Quorlax/Zerval/Presets";
}

PresetFolder::PresetFolder()
    : PresetFolder (standardSharedFolder(), standardPersonalFolder())
{
}

PresetFolder::PresetFolder (const juce::File& sharedFolder, const juce::File& personalFolder)
    : shared (sharedFolder)
    , personal (personalFolder)
{
}

juce::File PresetFolder::standardSharedFolder()
{
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory).getChildFile (presetPath);
}

juce::File PresetFolder::standardPersonalFolder()
{
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base =
        juce::File::isAbsolutePath (dataHome)
            ? juce::File (dataHome)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile (presetPath);
}

bool PresetFolder::isUsable (const juce::File& folder)
{
    // Something already at the path settles it: a plain file there gives false, without a look at
    // the parents.
    if (folder.exists())
        return folder.isDirectory() && folder.hasWriteAccess();

    auto parent = folder.getParentDirectory();

    // Climbs to the nearest existing ancestor: for /a/b/c with only /a present it stops at /a. The
    // root is its own parent, which ends the loop.
    while (! parent.exists() && parent != parent.getParentDirectory())
        parent = parent.getParentDirectory();

    return parent.isDirectory() && parent.hasWriteAccess();
}

juce::File PresetFolder::get() const { return ! sharedRefused && isUsable (shared) ? shared : personal; }

juce::Result PresetFolder::create()
{
    if (get() == shared)
    {
        if (shared.createDirectory().wasOk() && shared.isDirectory())
            return juce::Result::ok();

        // Without this flag get() could go on choosing the shared folder, since write access to a
        // parent does not guarantee that creation succeeds.
        sharedRefused = true;
    }

    const auto result = personal.createDirectory();

    if (result.failed())
        return juce::Result::fail ("Could not create the preset folder " + personal.getFullPathName() + ": "
                                   + result.getErrorMessage());

    return juce::Result::ok();
}

juce::StringArray PresetFolder::listSubFolders() const
{
    juce::StringArray names;
    const auto folder = get();
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return names;

    // The entry types come with the names: a folder of 100 000 presets costs no file lookup,
    // except for links (followed) and file systems that give no types.
    while (const auto* entry = ::readdir (dir))
    {
        const auto length = std::strlen (entry->d_name);

        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0
            || ! juce::CharPointer_UTF8::isValidString (entry->d_name, (int) length))
            continue;

        bool isFolder = entry->d_type == DT_DIR;

        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat info;
            const auto path =
                folder.getFullPathName() + "/" + juce::String::fromUTF8 (entry->d_name, (int) length);
            // stat follows links, so a link to a folder is listed, while a dangling link fails the
            // call and is left out.
            isFolder = ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
        }

        if (isFolder)
            names.add (juce::String::fromUTF8 (entry->d_name, (int) length));
    }

    ::closedir (dir);
    return names;
}
} // namespace zerval
