#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel's knob: a JUCE slider with a right-click menu and a value bubble that appears while
    the mouse hovers over it. Its range, value and skew come from its parameter attachment. */
class QXSlider : public juce::Slider
{
public:
    QXSlider();
    ~QXSlider() override;

    /** The value as JUCE writes a float: up to six significant digits, no unit ("1000", "0.5",
        "-3.25"). The hover bubble shows this text. */
    juce::String getTextFromValue (double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXSlider)
};
