#include "skins/SkinColours.h"

namespace zerval
{
// The colours are given as exact ARGB values: they are the classic float forms (0.1 grey at
// 80 % and so on) converted by truncation, which newer JUCE versions would round differently.
juce::LookAndFeel_V4::ColourScheme makeSkinColourScheme()
{
    using C = juce::Colour;
    return { C (0xff323e44), // windowBackground
        C (0xcc191919), // widgetBackground: 0.1 grey, 80 %
        C (0xfd191919), // menuBackground: 0.1 grey, 99 %
        C (0x00191919), // outline: 0.1 grey, transparent
        juce::Colours::lightgrey, // defaultText
        C (0x66ffffff), // defaultFill: white, 40 %
        C (0xffffffff), // highlightedText
        C (0x19ffffff), // highlightedFill: white, 10 %
        C (0xffffffff) }; // menuText
}

void applySkinColours (juce::LookAndFeel_V4& skin)
{
    skin.setColourScheme (makeSkinColourScheme());
    skin.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff0c0c0c)); // 0.05 grey
    skin.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00191919));
    skin.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xb3191919)); // 0.1 grey, 70 %
}
} // namespace zerval
