#include "settings/EditorSettings.h"

namespace zerval::settings
{
    juce::PropertiesFile::Options editorSettingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Zerval";
        options.filenameSuffix = ".mod";
        options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                 .getChildFile ("Zerval")
                                 .getFullPathName();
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
