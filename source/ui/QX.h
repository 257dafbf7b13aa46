#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The product name and the small logo in the top-left corner of the editor. */
class QX : public juce::Component
{
public:
    QX();
    ~QX() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** The logo picture; it is drawn at half its size. */
    void setLogo (const juce::Image& image);

    /** Where the logo at twice its size comes from, asked the first time the screen has the
        pixels for it. */
    void setDoubledLogoSource (std::function<juce::Image()> source);
    void setFont (const juce::Font& newFont);

private:
    juce::Image logoImage;
    juce::Image doubledLogo;
    std::function<juce::Image()> doubledLogoSource;
    juce::Font font { 15.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX)
};
