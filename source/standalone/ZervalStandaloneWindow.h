#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "standalone/WindowSkin.h"

/** The framework's stand-alone plug-in window with an options menu of our own: the same four
    items, but "Save current state..." starts in an existing folder with a file name to edit and
    refuses to write over a folder, and "Load a saved state..." reads the chosen file as a state file of ours (a regular
    file of at most a state's size, opened without blocking, checked before it is applied) and
    says why when it refuses one. The framework's own options button is hidden; its menu would
    read any file, FIFOs included, with a blocking read. The window wears a skin of its own
    whenever the editor has not put its skin on it. */
class ZervalStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    ZervalStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
        juce::PropertySet* settings,
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts>& channelConfigurations);

    void resized() override;

    /** Loads a state file into the plug-in, or shows why it cannot. */
    void loadState (const juce::File& file);

    /** Writes the plug-in's state to a file, or shows why it cannot: a folder, existing or the
        documents folder (which the framework's dialog used to offer as the file's name), is
        never written over. */
    void saveState (const juce::File& file);

private:
    void showOptionsMenu();
    void askUserToSaveState();
    void askUserToLoadState();

    juce::TextButton options { "Options" };
    zerval::standalone::WindowSkin windowSkin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZervalStandaloneWindow)
};
