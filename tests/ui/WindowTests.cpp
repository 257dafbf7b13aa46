/*
 * Opens the editor in a real window and follows a knob's value bubble from hover to disappearance.
 * Window and bubble appear some time after the call that causes them, so the test pumps messages
 * until each condition holds before it reads any bounds. ScopedOnDesktop takes the window down
 * again on every way out of the test.
 */
#include "ui/EditorFixture.h"

#include "helpers/EngineFixture.h"

#include <cstdlib>

using namespace zerval::test;

namespace
{
/** Puts a component in a window of its own on the X display for the scope's life. */
struct ScopedOnDesktop
{
    explicit ScopedOnDesktop (juce::Component& c)
        : component (c)
    {
        component.setTopLeftPosition (100, 100);
        component.addToDesktop (0);
        component.setVisible (true);
    }

    // The component must outlive this object. In the test the editor is declared first, so it is
    // destroyed last.
    ~ScopedOnDesktop() { component.removeFromDesktop(); }

    juce::Component& component;
};
} // namespace

TEST_F (EditorTest, OpensInAWindowAndShowsAKnobsValueBelowItOnHover)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (make test starts one)";

    setParam (processor, "band10id", -6.0f);
    auto editor = openEditor();
    ScopedOnDesktop window (*editor);

    // The lines below use the peer without checking it, so the test cannot go on without one.
    ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 782);
    EXPECT_EQ (editor->getPeer()->getBounds().getHeight(), 282);
    EXPECT_NE (editor->getPeer()->getConstrainer(), nullptr) << "the window keeps the aspect ratio";

    auto& knob = editor->getPanel().getKnob (10);
    const auto knobOnScreen = knob.getScreenBounds();

    // Move the pointer, then tell the window as its X events would: JUCE asks the server where the
    // pointer is, but a warped pointer sends no events on a bare X server.
    auto* peer = editor->getPeer();
    auto moveTo = [peer] (juce::Point<int> screenPosition)
    {
        juce::Desktop::setMousePosition (screenPosition);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
            peer->globalToLocal (screenPosition.toFloat()), {}, juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    // The first stop, three pixels off the centre, makes the second call a real movement even if
    // the pointer already rested on the centre.
    moveTo (knobOnScreen.getCentre().translated (-3, -3));
    moveTo (knobOnScreen.getCentre());

    ASSERT_TRUE (pumpUntil ([&] { return knob.getCurrentPopupDisplay() != nullptr; }))
        << "hovering over a knob shows its value bubble";
    auto* bubble = knob.getCurrentPopupDisplay();
    ASSERT_NE (bubble->getPeer(), nullptr) << "the bubble is a window of its own";
    const auto bubbleOnScreen = bubble->getPeer()->getBounds();
    EXPECT_GT (bubbleOnScreen.getY(), knobOnScreen.getCentreY()) << "the bubble sits below the knob";
    EXPECT_NEAR (bubbleOnScreen.getCentreX(), knobOnScreen.getCentreX(), 2);
    EXPECT_EQ (bubble->findColour (juce::BubbleComponent::backgroundColourId).getARGB(), 0xb3191919u);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "-6");

    // The window was placed at (100, 100), so this point is outside it as well as off the knob.
    moveTo ({ 5, 5 });
    EXPECT_TRUE (pumpUntil ([&] { return knob.getCurrentPopupDisplay() == nullptr; }))
        << "leaving the knob hides the bubble";
}
