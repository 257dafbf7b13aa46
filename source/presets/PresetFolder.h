#pragma once

#include <juce_core/juce_core.h>

namespace zerval
{
/** The folder that holds the presets: the shared folder "Quorlax/Zerval/Presets" under the
        common documents location when it exists and is writable or can be created, otherwise
        the same path inside the user's data folder (XDG_DATA_HOME, else ~/.local/share).

        Choosing a folder creates nothing: the folder is made when a preset is first written
        into it or when it is opened in the file manager. The save dialog, the browser and the
        menu's "Open Preset Folder" all ask this one object, so they always agree. */
class PresetFolder
{
public:
    /** The standard shared and personal folders. */
    PresetFolder();

    /** Any pair of folders: tests use temporary ones. */
    PresetFolder (const juce::File& sharedFolder, const juce::File& personalFolder);

    static juce::File standardSharedFolder();
    static juce::File standardPersonalFolder();

    /** The folder in use; it may not exist yet. */
    juce::File get() const;

    /** Makes sure the folder in use exists. When the shared folder turns out not to be
            creatable after all, the personal folder is used from then on. */
    juce::Result create();

    /** Names of the folder's direct sub-folders (hidden ones too), in the order the file
            system delivers them; empty when the folder does not exist. */
    juce::StringArray listSubFolders() const;

    /** True when files could be written into the folder, or when the folder could be
            created because its nearest existing parent is a writable folder. */
    static bool isUsable (const juce::File& folder);

private:
    juce::File shared, personal;
    bool sharedRefused = false;
};
} // namespace zerval
