#include "settings/EditorSettings.h"

namespace zerval::settings
{
juce::File userConfigFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE only consults ~/.config/user-dirs.dirs; the XDG base-directory rule puts the
    // environment variable first when it holds an absolute path.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);
#endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::PropertiesFile::Options editorSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zerval";
    options.filenameSuffix = ".mod";
    options.folderName = userConfigFolder().getChildFile ("Zerval").getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    return options;
}

juce::File editorSettingsFile() { return editorSettingsOptions().getDefaultFile(); }

juce::Point<int> readEditorSize (const juce::PropertiesFile& file, juce::Point<int> baseSize)
{
    auto side = [&file] (const char* key, int base)
    {
        const int stored = file.getIntValue (key, 0);
        return stored > 0 ? stored : base;
    };

    return { side (widthKey, baseSize.x), side (heightKey, baseSize.y) };
}

void storeEditorSize (juce::PropertiesFile& file, juce::Point<int> size)
{
    file.setValue (widthKey, size.x);
    file.setValue (heightKey, size.y);
}
} // namespace zerval::settings
