/*
 * Finds the editor's settings file and turns the two numbers stored in it into a usable editor
 * size. The path runs from userConfigFolder through the options to the file. Sizes are stored
 * unchecked by storeEditorSize, so the limits are applied on reading, with largestEditorSize able
 * to supply the upper one from the current screens.
 */
#include "settings/EditorSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
    // A full path replaces the base folder JUCE would otherwise put in front, since getChildFile
    // returns an absolute path as it is.
    options.folderName = userConfigFolder().getChildFile ("Zerval").getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    return options;
}

juce::File editorSettingsFile() { return editorSettingsOptions().getDefaultFile(); }

juce::Point<int> largestEditorSize (juce::Point<int> baseSize)
{
    juce::Point<int> largest;

    // Width and height are maximised separately: usable areas of 1920 x 1040 and 1200 x 1880 give
    // 1920 x 1880.
    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
        largest = juce::Point<int> (juce::jmax (largest.x, display.userArea.getWidth()),
            juce::jmax (largest.y, display.userArea.getHeight()));

    if (largest.x <= 0 || largest.y <= 0)
        largest = baseSize * 4;

    return { juce::jmax (largest.x, baseSize.x), juce::jmax (largest.y, baseSize.y) };
}

juce::Point<int> readEditorSize (const juce::PropertiesFile& file, juce::Point<int> baseSize,
    juce::Point<int> largestSize)
{
    return readEditorSize (file, baseSize, baseSize, largestSize);
}

juce::Point<int> readEditorSize (const juce::PropertiesFile& file, juce::Point<int> baseSize,
    juce::Point<int> smallestSize, juce::Point<int> largestSize)
{
    auto side = [&file] (const char* key, int base)
    {
        // Read as 64 bits so that a huge stored number is clamped below instead of wrapping when
        // narrowed to int.
        const auto stored = file.getValue (key).getLargeIntValue();
        return stored > 0 ? stored : (juce::int64) base;
    };

    const juce::int64 width = side (widthKey, baseSize.x);
    const juce::int64 height = side (heightKey, baseSize.y);
    const auto largest =
        juce::Point<int> (juce::jmax (largestSize.x, baseSize.x), juce::jmax (largestSize.y, baseSize.y));
    // Both limits are widened to include the base size, which keeps the lower one from exceeding
    // the upper one, as jlimit requires.
    const auto smallest =
        juce::Point<int> (juce::jmin (smallestSize.x, baseSize.x), juce::jmin (smallestSize.y, baseSize.y));
    const auto clampedWidth = (int) juce::jlimit ((juce::int64) smallest.x, (juce::int64) largest.x, width);
    const auto clampedHeight = (int) juce::jlimit ((juce::int64) smallest.y, (juce::int64) largest.y, height);

    if (clampedWidth == width && clampedHeight == height)
        return { clampedWidth, clampedHeight };

    // The largest size of the base aspect ratio that fits the clamped box.
    const double scale = juce::jmin ((double) clampedWidth / baseSize.x, (double) clampedHeight / baseSize.y);
    // With base 800 x 600 and largest 1600 x 1000, a stored 3000 x 900 is clamped to 1600 x 900;
    // the scale is the smaller of 2 and 1.5, giving 1200 x 900. Both base sides must be positive,
    // as they are divisors.
    return { juce::roundToInt (baseSize.x * scale), juce::roundToInt (baseSize.y * scale) };
}

void storeEditorSize (juce::PropertiesFile& file, juce::Point<int> size)
{
    // This changes the values in memory; PropertiesFile writes them to disk after its save delay,
    // or when it is saved or destroyed.
    file.setValue (widthKey, size.x);
    file.setValue (heightKey, size.y);
}
} // namespace zerval::settings
