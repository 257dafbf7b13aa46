#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval
{
/** The dark colour scheme shared by the panel, browser and window skins. */
juce::LookAndFeel_V4::ColourScheme makeSkinColourScheme();

/** Installs the shared scheme on a skin, then the three colours every skin overrides:
        window background, list background and the value bubble's background. */
void applySkinColours (juce::LookAndFeel_V4& skin);
} // namespace zerval
