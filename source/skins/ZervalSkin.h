#pragma once

#include "ui/ControlIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The panel's look-and-feel: each knob shows one frame of its own filmstrip and each switch its
    lit picture while it is on. The picture is chosen by the control's component ID
    ("Knob1" … "Knob14", "Button1" … "Button8"), so one skin serves all 22 controls. */
class ZervalSkin : public juce::LookAndFeel_V4
{
public:
    ZervalSkin();
    ~ZervalSkin() override;

    /** Draws the lit picture of a switch that is on; an unticked switch draws nothing, so the
        background's printed switch shows through. The tick rectangle and flags are not used. */
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
        bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Leaves 15 pixels for the arrow where JUCE leaves 30. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** Blits the knob's frame for its position at the slider's top-left corner, 1:1; a disabled knob
        gets the same frame from a desaturated copy of its strip. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
        float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** Value bubbles go below the knob. */
    int getSliderPopupPlacement (juce::Slider&) override;

private:
    /** The strips of one picture set: decoded, and greyed for disabled knobs, on first use. */
    struct Strips
    {
        std::array<juce::Image, zerval::ui::numKnobs> knobs;
        std::array<juce::Image, zerval::ui::numSwitches> switches;

        // Desaturated copies for disabled knobs, made the first time a knob is drawn disabled:
        // building one copies and greys a whole strip, which is too slow to repeat on every paint.
        std::array<juce::Image, zerval::ui::numKnobs> disabledKnobs;
    };

    const juce::Image& stripFor (int knobNumber, bool enabled, bool doubled);
    const juce::Image& switchFor (int switchNumber, bool doubled);

    Strips standard, doubledSet;
    juce::Image currentStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZervalSkin)
};
