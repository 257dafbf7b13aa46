#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** The editor settings file Zerval.mod: the editor's size when it was last closed, in JUCE's
    compressed binary properties format, in the folder Zerval of the user configuration folder
    (XDG_CONFIG_HOME, else ~/.config). */
namespace zerval::settings
{
inline constexpr const char* widthKey = "Width";
inline constexpr const char* heightKey = "Height";

/** The user configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else JUCE's
        user application-data folder (~/.config on Linux). */
juce::File userConfigFolder();

/** Storage options for JUCE's ApplicationProperties. The folder is resolved when this is called,
        so it follows XDG_CONFIG_HOME as it is at that moment. */
juce::PropertiesFile::Options editorSettingsOptions();

/** Where those options put the file. */
juce::File editorSettingsFile();

/** The largest size the editor may open at: the largest screen's usable area, or four times
        the base size when no screen is known. Never smaller than the base size. */
juce::Point<int> largestEditorSize (juce::Point<int> baseSize);

/** The stored size, kept within baseSize … largestSize. A missing, zero or negative value
        gives the base size for that side. A size that had to be brought into range keeps the
        base size's aspect ratio; one within range is applied as stored. */
juce::Point<int> readEditorSize (const juce::PropertiesFile& file, juce::Point<int> baseSize,
    juce::Point<int> largestSize);

/** The same within smallestSize … largestSize: a smaller size than the base size may be chosen
        (the Size menu's 75 %), and a stored size below the smallest gives the base size's shape at
        the smallest size. */
juce::Point<int> readEditorSize (const juce::PropertiesFile& file, juce::Point<int> baseSize,
    juce::Point<int> smallestSize, juce::Point<int> largestSize);

void storeEditorSize (juce::PropertiesFile& file, juce::Point<int> size);
} // namespace zerval::settings
