#pragma once

#include "skins/ZervalSkin.h"
#include "ui/ControlIds.h"
#include "ui/QXSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The control panel: fourteen knobs and eight switches on the background picture, in a fixed
    1844 × 484 design space. It knows no parameters; the editor attaches the controls. Each
    control carries its component ID and sits at bounds equal to its picture's frame, so the
    skin draws every picture 1:1.

    A plain Component rather than an AudioProcessorEditor: the editor scales the panel with a
    transform, and JUCE reserves transforms on an AudioProcessorEditor for the host. */
class Zerval : public juce::Component
{
public:
    static constexpr int designWidth = 1844;
    static constexpr int designHeight = 484;

    Zerval();
    ~Zerval() override;

    /** Draws the background at (0, 0) at its own size (from the doubled set where the screen has
        the pixels for it). */
    void paint (juce::Graphics&) override;

    /** Puts every control at its fixed bounds, whatever the panel's size. */
    void resized() override;

    /** Knob 1 … 14 ("Knob1" … "Knob14"). */
    QXSlider& getKnob (int number);

    /** Switch 1 … 8 ("Button1" … "Button8"). */
    juce::ToggleButton& getSwitch (int number);

    /** The fixed bounds of knob 1 … 14 and switch 1 … 8 in panel coordinates. */
    static juce::Rectangle<int> knobBounds (int number);
    static juce::Rectangle<int> switchBounds (int number);

private:
    juce::Image background;
    juce::Image doubledBackground; // decoded when first drawn on more pixels than background has
    std::array<juce::ToggleButton, zerval::ui::numSwitches> switches;
    std::array<QXSlider, zerval::ui::numKnobs> knobs;
    ZervalSkin skin; // declared last, destroyed first: every control lets go of it in the destructor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zerval)
};
