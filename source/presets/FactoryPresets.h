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
        already copied are kept in the hidden file ".installed" in that folder, read as a regular
        file of at most 64 KiB without blocking (anything else there counts as an empty record);
        only the names of the presets built into this version are taken from it and written back.
        Each file is written whole or not at all (see files::replaceFileAtomically) and recorded
        only once written, so a copy that failed (a full disk) is tried again next time; a copy
        left empty or cut short by an earlier version is repaired. A "Factory" folder (or a link in
        its place) that belongs to another user than this one or the administrator is only read:
        whatever would have to be written there is reported instead. Creates the folders it needs;
        the result says why when it cannot, or which files it could not write. */
juce::Result installFactoryPresets (const juce::File& presetFolder);
} // namespace zerval::presets
