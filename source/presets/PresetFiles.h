#pragma once

#include "presets/PresetFolder.h"
#include "state/StateBlobCheck.h"
#include "state/StateStore.h"

#include <juce_data_structures/juce_data_structures.h>

/** Preset files: each holds exactly a state blob (see state::StateStore), the preset name included. The
    file system is the catalogue; nothing here keeps an index. Message thread only. */
namespace zerval::presets
{
inline constexpr const char* fileExtension = ".qxp";
inline constexpr const char* filePattern = "*.qxp";

/** The save dialog's folder choice that means "the preset folder itself". */
inline constexpr const char* noSubFolder = "None";

/** Larger files are not state blobs (a blob is a few kilobytes); they are refused unread. */
inline constexpr juce::int64 maxPresetFileBytes = (juce::int64) state::maxStateBytes;

/** The root property of the parameter tree that holds the current preset name. */
const juce::Identifier& nameProperty();

/** The stored name, empty when none is set. */
juce::String storedName (const juce::ValueTree& state);

/** The name as shown to the user: "Default" when none is set or it is empty. */
juce::String displayName (const juce::ValueTree& state);

/** Renames the current preset. No file is written, moved or touched. */
void rename (state::StateStore& store, const juce::String& newName);

/** True for a name that holds nothing but white space. */
bool isBlankName (const juce::String& name);

/** The file name a preset is saved under: the name with the characters that a file name
        cannot hold (or that other systems reject) replaced by '_', a leading dot replaced so
        the file is not hidden, shortened to a length every file system accepts, plus ".qxp". */
juce::String fileNameFor (const juce::String& presetName);

struct SaveOutcome
{
    juce::Result result;
    juce::File file; ///< the file written, or the one that could not be written
};

/** Sets the preset name, captures the state and writes it to the preset folder, or to
        its direct sub-folder folderChoice unless that is noSubFolder or the factory presets'
        folder (both mean the preset folder itself). The preset folder is
        created when needed. A blank name saves nothing. When the write fails, the preset name
        goes back to what it was and the outcome names the reason. An existing file of the
        same name is replaced. */
SaveOutcome save (state::StateStore& store, PresetFolder& folder, const juce::String& name,
    const juce::String& folderChoice);

/** Replaces every parameter and the preset name with those stored in the file. A file
        that is not a regular file, cannot be read or holds no valid state (see
        zerval::state::checkStateBlob) leaves the state untouched and the result says why. */
juce::Result load (state::StateStore& store, const juce::File& file);
} // namespace zerval::presets
