#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval
{
/** The dark skins' window title bar: the bar filled with one colour, the icon and the name
        centred across the bar (or from the title space's left edge when asked), the icon at
        full opacity while the window is active and at 60 % otherwise. */
void drawCentredTitleBar (juce::LookAndFeel_V4& skin, juce::DocumentWindow& window, juce::Graphics& g, int w,
    int h, int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft,
    juce::Colour barColour);
} // namespace zerval
