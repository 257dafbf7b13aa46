#include "presets/PresetFolder.h"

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
    if (folder.exists())
        return folder.isDirectory() && folder.hasWriteAccess();

    auto parent = folder.getParentDirectory();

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

    for (const auto& entry : juce::RangedDirectoryIterator (get(), false, "*", juce::File::findDirectories))
        names.add (entry.getFile().getFileName());

    return names;
}
} // namespace zerval
