#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel's knob: a JUCE slider with a value bubble that appears while the mouse hovers over it.
    Its range, value, skew and default come from its parameter attachment.

    Every change a user makes reaches the host as one gesture (begin, changes, end), so a host
    records it as one undoable change:
    - dragging up or down turns it; with Shift or Ctrl held the same drag turns it ten times less;
    - a double-click returns it to its default (JUCE's slider, with the default its attachment
      gives it);
    - each notch of the mouse wheel moves it one frame of its picture (1/58 of its travel);
    - the right-click menu holds an entry that takes a typed value (read as the parameter reads
      text, "1.2 kHz" or "1200" alike) when Return is pressed. */
class QXSlider : public juce::Slider
{
public:
    /** A fine drag moves the knob this many times less than a plain one. */
    static constexpr double fineDragRatio = 10.0;

    /** One wheel notch, as a proportion of the knob's travel: one frame of its 59-position strip. */
    static constexpr double wheelStep = 1.0 / 58.0;

    QXSlider();
    ~QXSlider() override;

    /** The value as JUCE writes a float: up to six significant digits, no unit ("1000", "0.5",
        "-3.25"). The hover bubble shows this text. */
    juce::String getTextFromValue (double value) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** Sets the value a user typed, limited to the range, as one gesture; a text the parameter
        cannot read, or the value the knob already has, changes nothing. */
    void setValueFromUserText (const juce::String& text);

    /** Opens the right-click menu with its value entry, asynchronously. */
    void showValueMenu();

private:
    void setValueAsGesture (double newValue);

    // A drag with Shift or Ctrl held is measured here from where the modifier last changed; a
    // plain drag is JUCE's own until a modifier first appears.
    bool ownDrag = false;
    bool ownDragFine = false;
    float lastDragY = 0.0f; // where the drag was at the last event, at the knob's current value
    float anchorY = 0.0f;
    double anchorProportion = 0.0;

    // A mouse-down handled here (a right-click): JUCE's slider never saw it, so it must not see
    // the drags and the release that follow.
    bool clickHandledHere = false;

    juce::Time lastWheelTime;
    bool valueMenuOpen = false; // the open menu wears this knob's skin

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXSlider)
};
