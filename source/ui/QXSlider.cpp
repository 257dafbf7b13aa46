/*
 * Turns drags, wheel notches and typed text into slider values, leaving to juce::Slider what it
 * already does as needed. A drag begins in JUCE's slider and moves to the anchor arithmetic in
 * mouseDrag once Shift or Ctrl is held, where it stays until release. Wheel and typed changes go
 * through setValueAsGesture, while drags rely on JUCE's mouseDown and mouseUp to begin and end
 * their gesture.
 */
#include "ui/QXSlider.h"

#include "ui/ValueEntryItem.h"

#include <cmath>

namespace
{
constexpr int bubbleHoverTimeoutMs = 2000;

bool isFineDrag (const juce::ModifierKeys& mods) noexcept { return mods.isShiftDown() || mods.isCtrlDown(); }
} // namespace

QXSlider::QXSlider()
{
    setPopupMenuEnabled (true);
    // Not shown while dragging, shown on hover, on the desktop rather than inside a parent.
    setPopupDisplayEnabled (false, true, nullptr, bubbleHoverTimeoutMs);
    // Ctrl would otherwise switch a drag into JUCE's velocity mode; here it means a fine drag.
    setVelocityModeParameters (1.0, 1, 0.0, false);
}

QXSlider::~QXSlider()
{
    // This call closes every open menu in the process's JUCE, so it is made only while this knob's
    // own menu is up.
    if (valueMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    setLookAndFeel (nullptr);
}

juce::String QXSlider::getTextFromValue (double value) { return juce::String ((float) value); }

void QXSlider::mouseDown (const juce::MouseEvent& e)
{
    ownDrag = false;
    clickHandledHere = false;
    lastDragY = e.position.y;

    if (isEnabled() && e.mods.isPopupMenu())
    {
        clickHandledHere = true;
        showValueMenu();
        return;
    }

    Slider::mouseDown (e);
}

void QXSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (clickHandledHere)
        return;

    const bool fine = isFineDrag (e.mods);

    // Once a drag is measured here, its plain stretches stay here too: JUCE would measure them
    // from the original mouse-down and make the knob jump.
    if ((! fine && ! ownDrag) || ! isEnabled() || getSliderStyle() != RotaryVerticalDrag)
    {
        Slider::mouseDrag (e);
        lastDragY = e.position.y;
        return;
    }

    // Measured from the last point of the drag at the other speed, where the knob's value is
    // now, so that pressing or releasing the modifier never makes the knob jump.
    if (! ownDrag || fine != ownDragFine)
    {
        ownDrag = true;
        ownDragFine = fine;
        anchorY = lastDragY;
        anchorProportion = valueToProportionOfLength (getValue());
    }

    lastDragY = e.position.y;

    // With a sensitivity of 250 pixels, a fine drag needs 2500 for the full travel, so 25 pixels
    // up add 0.01 instead of 0.1. Y grows downwards, hence anchor minus position.
    const double pixelsForFullTravel = getMouseDragSensitivity() * (fine ? fineDragRatio : 1.0);
    const double proportion =
        juce::jlimit (0.0, 1.0, anchorProportion + (double) (anchorY - e.position.y) / pixelsForFullTravel);
    setValue (proportionOfLengthToValue (proportion), juce::sendNotificationSync);
}

void QXSlider::mouseUp (const juce::MouseEvent& e)
{
    ownDrag = false;

    if (clickHandledHere)
    {
        clickHandledHere = false;
        return;
    }

    Slider::mouseUp (e);
}

void QXSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The axis that moved further wins, with the horizontal sign flipped; a tie goes to the
    // vertical one.
    const float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    if (! isEnabled() || e.mods.isAnyMouseButtonDown() || amount == 0.0f)
    {
        Slider::mouseWheelMove (e, wheel);
        return;
    }

    // Some systems deliver one notch twice.
    if (e.eventTime == lastWheelTime)
        return;

    lastWheelTime = e.eventTime;

    // Only the sign of the movement counts, so a strong notch turns the knob no further than a
    // weak one. From the middle, one notch up goes from 0.5 to about 0.517.
    const double direction = (amount > 0.0f) != wheel.isReversed ? 1.0 : -1.0;
    const double proportion =
        juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()) + direction * wheelStep);
    setValueAsGesture (proportionOfLengthToValue (proportion));
}

void QXSlider::setValueFromUserText (const juce::String& text)
{
    const double typed = getValueFromText (text);

    // The finite check comes first because NaN would pass through jlimit unchanged.
    if (std::isfinite (typed))
        setValueAsGesture (snapValue (juce::jlimit (getMinimum(), getMaximum(), typed), notDragging));
}

void QXSlider::setValueAsGesture (double newValue)
{
    // Leaving early keeps an empty gesture from reaching the host.
    if (newValue == getValue())
        return;

    // The gesture ends when this object leaves scope, so the value must be sent synchronously to
    // fall inside it.
    const ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

void QXSlider::showValueMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu runs asynchronously and the knob may be gone when either callback fires.
    juce::Component::SafePointer<QXSlider> knob (this);
    menu.addCustomItem (1,
        std::make_unique<zerval::ui::ValueEntryItem> (getTextFromValue (getValue()),
            [knob] (const juce::String& text)
            {
                if (knob != nullptr)
                    knob->setValueFromUserText (text);
            }),
        nullptr, "Value");

    valueMenuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
        [knob] (int)
        {
            if (knob != nullptr)
                knob->valueMenuOpen = false;
        });
}
