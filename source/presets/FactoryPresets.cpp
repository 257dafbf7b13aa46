#include "presets/FactoryPresets.h"

#include "FactoryPresetData.h"

namespace zerval::presets
{
namespace
{
    constexpr const char* recordFileName = ".installed";
}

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

    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail (
            "Could not create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    const auto record = folder.getChildFile (recordFileName);
    juce::StringArray installed;
    record.readLines (installed);
    installed.removeEmptyStrings();
    const int before = installed.size();

    for (const auto& preset : factoryPresets())
    {
        if (installed.contains (preset.fileName))
            continue;

        const auto file = folder.getChildFile (preset.fileName);

        if (! file.exists() && ! file.replaceWithData (preset.data, preset.size))
            return juce::Result::fail ("Could not write " + file.getFullPathName());

        installed.add (preset.fileName);
    }

    if (installed.size() != before && ! record.replaceWithText (installed.joinIntoString ("\n") + "\n"))
        return juce::Result::fail ("Could not write " + record.getFullPathName());

    return juce::Result::ok();
}
} // namespace zerval::presets
