#include "skins/SkinColours.h"

namespace zerval
{
    juce::LookAndFeel_V4::ColourScheme makeSkinColourScheme()
    {
        using C = juce::Colour;
        return { C (0xff323e44),                        // windowBackground
            C::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.8f),  // widgetBackground
            C::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.99f), // menuBackground
            C::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.0f),  // outline
            juce::Colours::lightgrey,                   // defaultText
            C::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.4f),  // defaultFill
            C (0xffffffff),                             // highlightedText
            C::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.1f),  // highlightedFill
            C (0xffffffff) };                           // menuText
    }

    void applySkinColours (juce::LookAndFeel_V4& skin)
    {
        skin.setColourScheme (makeSkinColourScheme());
        skin.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour::fromFloatRGBA (0.05f, 0.05f, 0.05f, 1.0f));
        skin.setColour (juce::ListBox::backgroundColourId, juce::Colour::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.0f));
        skin.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.7f));
    }
} // namespace zerval
