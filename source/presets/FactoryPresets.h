#pragma once

#include <juce_core/juce_core.h>

/** The factory presets: ordinary preset files built into the program, copied into the folder
    "Factory" of the preset folder so that the browser lists them beside the user's own. Saves
    never go there (the save dialog does not offer it). Message thread only. */
namespace zerval::presets
{
inline constexpr const char* factoryFolderName = "Factory";

struct FactoryPreset
{
    juce::String fileName; ///< "Vocal Presence.qxp"
    const void* data = nullptr; ///< the state blob
    size_t size = 0;
};

/** Every factory preset built into the program, in a fixed order. */
juce::Array<FactoryPreset> factoryPresets();

/** Copies each factory preset into presetFolder/Factory unless it was copied there before. A
        file that exists is never replaced, so a preset the user changed stays as it is, and one
        the user deleted stays deleted; presets added by a newer version arrive. The names
        already copied are kept in the hidden file ".installed" in that folder. Creates the
        folders it needs; the result says why when it cannot. */
juce::Result installFactoryPresets (const juce::File& presetFolder);
} // namespace zerval::presets
