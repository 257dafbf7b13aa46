#pragma once

#include <juce_core/juce_core.h>

namespace zerval::settings
{
/** Why the framework could not write this settings file, or an empty string. The framework
    writes a temporary file beside it and renames that over it, so its folder must exist (it is
    created here when it does not) and take new files, and the file must not be a folder. A
    temporary file is created and removed to find out; the settings file is not touched. */
juce::String checkSettingsWritable (const juce::File& file);
} // namespace zerval::settings
