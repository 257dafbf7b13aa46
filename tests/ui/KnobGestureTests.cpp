/*
 * Sends made-up mouse and wheel events through an editor window's peer to its knobs and checks
 * both the resulting parameter value and the gestures a host would see. The fixture opens the
 * editor on the desktop, and its helpers turn a knob number into a window position and advance a
 * clock of their own with the events. A test puts the parameter at its starting value first and
 * then attaches a GestureLog, so that this preparing change is not counted as one made outside a
 * gesture. The right-click test also searches the desktop's windows for the open menu's text
 * entry.
 */
#include "ui/EditorFixture.h"

#include "helpers/EngineFixture.h"
#include "ui/ValueEntryItem.h"

#include <cstdlib>
#include <vector>

using namespace zerval::test;

namespace
{
/** What a host sees of one parameter: its gestures and the changes made in and out of them. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        // The log listens from here until its destructor, so the parameter must outlive it. In the
        // loops below a fresh log per case starts the counts at zero.
        parameter.addListener (this);
    }

    ~GestureLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        // A change belongs to a gesture only between its start and its end; a change before the
        // start or after the end is one a host could not group for undo or automation.
        if (inGesture)
            ++changesInCurrentGesture;
        else
            ++changesOutsideGestures;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            // This must look at inGesture before the line below sets it, or every start would
            // count as nested.
            if (inGesture)
                ++nestedStarts;

            inGesture = true;
            ++gestures;
            changesInCurrentGesture = 0;
        }
        else
        {
            if (! inGesture)
                ++unmatchedEnds;

            // Gestures without a change are left out here, so a press that begins and ends a
            // gesture without moving the knob adds to gestures but not to gesturesWithChanges.
            if (changesInCurrentGesture > 0)
                ++gesturesWithChanges;

            inGesture = false;
        }
    }

    juce::AudioProcessorParameter& parameter;
    bool inGesture = false;
    int gestures = 0, gesturesWithChanges = 0, changesInCurrentGesture = 0, changesOutsideGestures = 0;
    int nestedStarts = 0, unmatchedEnds = 0;
};

/** An editor in a window of its own, and mouse events sent to it as X would send them. */
class KnobTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once with editor still null. GoogleTest calls TearDown even
        // then, which is why that checks the pointer.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (make test starts one)";

        editor = openEditor();
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The peer exists only once the editor is on the desktop, and centreOf, send and wheel use
        // it without a null check.
        ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    }

    void TearDown() override
    {
        // The current modifiers are global to the process, so keys or buttons left down by a test
        // that stopped early would carry over into the next one.
        juce::ModifierKeys::currentModifiers = {};
        juce::PopupMenu::dismissAllActiveMenus();
        // Gives dismissed menus time to close while the editor they were opened from still exists.
        pumpMessages (50);

        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    QXSlider& knob (int number) { return editor->getPanel().getKnob (number); }

    juce::AudioProcessorParameter& parameterOf (int number)
    {
        // Knob numbers start at 1 and the array at 0: knob 10 is knobParameterIds[9].
        return *processor.getValueTreeState().getParameter (knobParameterIds[number - 1]);
    }

    juce::Point<float> centreOf (int number)
    {
        // The peer expects positions relative to its own window, hence the way through screen
        // coordinates.
        return editor->getPeer()->globalToLocal (knob (number).getScreenBounds().getCentre().toFloat());
    }

    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        // Double clicks are told by the events' own times, not by how fast the test runs. Two
        // click() calls in a row put their presses 90 ms apart (press, release, move, press), near
        // enough for a double click.
        time += 30;
        // The window reads the keys from the X event's state; mouse events carry only the buttons.
        juce::ModifierKeys::currentModifiers = mods;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void click (juce::Point<float> position, juce::ModifierKeys held = {},
        int button = juce::ModifierKeys::leftButtonModifier)
    {
        // The mouse arrives without a button first, so the press is a change of buttons at a place
        // it is already over. The release keeps the held keys and drops just the button.
        send (position, held);
        send (position, held.withFlags (button));
        send (position, held);
    }

    /** Presses at the knob's centre, moves up by `pixels` in steps (window pixels) and releases. */
    void dragUp (int number, float pixels, juce::ModifierKeys held = {})
    {
        const auto start = centreOf (number);
        // The held keys stay down for the whole drag, from the first move to the release.
        const auto down = held.withFlags (juce::ModifierKeys::leftButtonModifier);
        send (start, held);
        send (start, down);

        // Screen y grows downwards, so moving up is negative. With 40 pixels the ten moves land at
        // -4, -8 and so on to -40.
        for (int step = 1; step <= 10; ++step)
            send (start.translated (0.0f, -pixels * (float) step / 10.0f), down);

        send (start.translated (0.0f, -pixels), held);
        time += 1000; // the next press is no second click
    }

    void wheel (int number, float deltaY)
    {
        // The wheel shares the clock with the mouse events, so times keep rising when a test mixes
        // them.
        time += 30;
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        // Neither smooth nor inertial: this describes a wheel with notches, not a touchpad.
        details.isSmooth = false;
        details.isInertial = false;
        editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
            centreOf (number), time, details);
    }

    double proportion (int number)
    {
        // The place along the knob's travel, from 0 to 1, with the range's skew taken out. Equal
        // turns give equal differences here even where the values in Hz differ widely.
        return knob (number).valueToProportionOfLength (knob (number).getValue());
    }

    std::unique_ptr<ZervalAudioProcessorEditor> editor;
    // Starts at the present and is then moved on only by the helpers and tests, so it does not
    // depend on how long pumping takes.
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** The entry of the open right-click menu, if there is one. */
zerval::ui::ValueEntryItem* findValueEntry()
{
    // A popup menu is a desktop window of its own and not a child of the editor, so the search
    // covers the component tree of each desktop window. Null means no entry is open, which the
    // tests use to wait for both opening and closing.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        std::vector<juce::Component*> pending { desktop.getComponent (i) };

        while (! pending.empty())
        {
            auto* c = pending.back();
            pending.pop_back();

            if (auto* item = dynamic_cast<zerval::ui::ValueEntryItem*> (c))
                return item;

            for (auto* child : c->getChildren())
                pending.push_back (child);
        }
    }

    return nullptr;
}

// X reports one wheel notch as this much (JUCE's X11 peer).
constexpr float oneNotch = 50.0f / 256.0f;
} // namespace

TEST_F (KnobTest, DoubleClickReturnsEachKnobToItsDefaultAsOneGesture)
{
    // A frequency knob with a skewed range, two gain knobs and the scale knob.
    for (const int number : { 1, 8, 10, 11 })
    {
        auto& parameter = parameterOf (number);
        // Starts on the far side of the default: a default of 0.3 gives 0.9, one of 0.5 gives 0.1.
        // The reset therefore has a real change to make.
        parameter.setValueNotifyingHost (parameter.getDefaultValue() < 0.5f ? 0.9f : 0.1f);
        ASSERT_NE (parameter.getValue(), parameter.getDefaultValue());

        GestureLog log (parameter);
        const auto centre = centreOf (number);
        send (centre, {});
        click (centre);
        click (centre);
        time += 1000;

        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue()) << "knob " << number;
        // Counts gestures with changes rather than all gestures, so empty ones from the single
        // presses are allowed.
        EXPECT_EQ (log.gesturesWithChanges, 1) << "knob " << number;
        EXPECT_EQ (log.changesOutsideGestures, 0) << "knob " << number;
        EXPECT_EQ (log.nestedStarts, 0) << "knob " << number << ": a gesture began inside another";
        EXPECT_EQ (log.unmatchedEnds, 0) << "knob " << number;
        EXPECT_FALSE (log.inGesture) << "knob " << number;
    }
}

TEST_F (KnobTest, ShiftOrCtrlDragTurnsTheKnobTenTimesLess)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys held;
        double ratio; // of a plain drag's movement
    };
    const Case cases[] = {
        { "plain", {}, 1.0 },
        { "shift", juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 1.0 / QXSlider::fineDragRatio },
        { "ctrl", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 1.0 / QXSlider::fineDragRatio },
    };

    constexpr int number = 10;
    auto& parameter = parameterOf (number);

    // A plain drag of 40 window pixels, for reference.
    parameter.setValueNotifyingHost (0.2f);
    // The reference movement is measured, not written down, so the test does not depend on how
    // many pixels make a full turn. Starting at 0.2 leaves room above; a drag stopped by the end
    // of the range would spoil the ratio.
    const double start = proportion (number);
    dragUp (number, 40.0f);
    const double plainMove = proportion (number) - start;
    ASSERT_GT (plainMove, 0.1);

    for (const auto& c : cases)
    {
        parameter.setValueNotifyingHost (0.2f);
        const double from = proportion (number);
        GestureLog log (parameter);
        dragUp (number, 40.0f, c.held);

        // The tolerance is 1 % of the plain movement, also for the fine drags, whose own movement
        // is smaller.
        EXPECT_NEAR (proportion (number) - from, plainMove * c.ratio, 0.01 * plainMove) << c.name;
        // Counts empty gestures too: the ten moves must share the one that the press began.
        EXPECT_EQ (log.gestures, 1) << c.name;
        EXPECT_EQ (log.gesturesWithChanges, 1) << c.name;
        EXPECT_EQ (log.changesOutsideGestures, 0) << c.name;
        EXPECT_EQ (log.nestedStarts, 0) << c.name;
        EXPECT_FALSE (log.inGesture) << c.name;
    }
}

TEST_F (KnobTest, PressingShiftInTheMiddleOfADragNeverMakesTheKnobJump)
{
    constexpr int number = 10;
    parameterOf (number).setValueNotifyingHost (0.2f);
    const auto start = centreOf (number);
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto fine = down.withFlags (juce::ModifierKeys::shiftModifier);

    send (start, {});
    send (start, down);
    send (start.translated (0.0f, -20.0f), down);
    const double beforeShift = proportion (number);
    // The same position with Shift added. Applying the fine ratio to the whole way since the press
    // would pull the knob back here.
    send (start.translated (0.0f, -20.0f), fine);
    EXPECT_NEAR (proportion (number), beforeShift, 1.0e-6) << "pressing Shift alone";
    send (start.translated (0.0f, -30.0f), fine);
    const double fineMove = proportion (number) - beforeShift;
    // Shift is released in place after 20 plain and 10 fine pixels. Measuring all 30 at full speed
    // from the press would make the knob leap forward.
    send (start.translated (0.0f, -30.0f), down);
    EXPECT_NEAR (proportion (number) - beforeShift, fineMove, 1.0e-6) << "releasing Shift alone";
    send (start.translated (0.0f, -30.0f), {});

    EXPECT_GT (fineMove, 0.0);
}

TEST_F (KnobTest, EachWheelNotchMovesTheKnobOneFrameAsOneGesture)
{
    struct Case
    {
        int knob;
        float startProportion;
        float delta;
        double expectedMove;
    };
    const Case cases[] = {
        { 10, 0.5f, oneNotch, QXSlider::wheelStep }, // up
        { 10, 0.5f, -oneNotch, -QXSlider::wheelStep }, // down
        { 1, 0.3f, oneNotch, QXSlider::wheelStep }, // a skewed frequency knob moves as evenly
        { 8, 0.3f, 4.0f * oneNotch, QXSlider::wheelStep }, // a fast wheel still moves one step a notch
        { 10, 1.0f, oneNotch, 0.0 }, // at the top it stays there
    };

    for (const auto& c : cases)
    {
        auto& parameter = parameterOf (c.knob);
        parameter.setValueNotifyingHost (c.startProportion);
        const double from = proportion (c.knob);
        GestureLog log (parameter);
        wheel (c.knob, c.delta);

        EXPECT_NEAR (proportion (c.knob) - from, c.expectedMove, 1.0e-3)
            << "knob " << c.knob << " from " << c.startProportion << " by " << c.delta;
        // At the top the wheel has nothing to change, so no gesture with a change may be reported.
        EXPECT_EQ (log.gesturesWithChanges, c.expectedMove != 0.0 ? 1 : 0) << "knob " << c.knob;
        EXPECT_EQ (log.changesOutsideGestures, 0) << "knob " << c.knob;
        EXPECT_EQ (log.nestedStarts, 0) << "knob " << c.knob;
    }

    // Up and back down again lands where it started.
    auto& parameter = parameterOf (10);
    parameter.setValueNotifyingHost (0.37f);
    const double from = proportion (10);
    // Up and down must cancel out from a start chosen away from the ends, where no step is cut
    // short.
    wheel (10, oneNotch);
    wheel (10, -oneNotch);
    EXPECT_NEAR (proportion (10), from, 1.0e-3);
}

TEST_F (KnobTest, AValueTypedIntoTheRightClickMenuSetsTheKnobAsOneGesture)
{
    struct Case
    {
        int knob;
        const char* typed;
        float expected; // in the parameter's units
        int gestures;
    };
    // The cases run in order and the parameters are not reset between them: "loud" expects 2.5
    // because the earlier "2.5 dB" left knob 10 there. The last case is compared with the range's
    // own end instead.
    const Case cases[] = {
        { 10, "-6", -6.0f, 1 }, { 10, "2.5 dB", 2.5f, 1 }, { 1, "5 kHz", 5000.0f, 1 },
        { 1, "1200", 1200.0f, 1 }, { 10, "loud", 2.5f, 0 }, // unreadable: nothing changes
        { 10, "1000", 0.0f, 1 }, // beyond the range: the end of the range
    };

    for (const auto& c : cases)
    {
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (parameterOf (c.knob));
        GestureLog log (parameter);
        const auto centre = centreOf (c.knob);
        send (centre, {});
        click (centre, {}, juce::ModifierKeys::rightButtonModifier);
        time += 1000;

        zerval::ui::ValueEntryItem* item = nullptr;
        // The menu opens through the message loop, so the entry is not there right after the
        // click.
        ASSERT_TRUE (pumpUntil ([&] { return (item = findValueEntry()) != nullptr; }))
            << "a right-click opens a menu with a value entry";
        auto& entry = item->getEntry();
        entry.setText (c.typed);
        // The key goes straight to the entry, so the test does not need the window to have
        // keyboard focus. Return closes the menu, so neither item nor entry is used after this.
        entry.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (pumpUntil ([] { return findValueEntry() == nullptr; })) << "Return closes the menu";

        const float value = parameter.convertFrom0to1 (parameter.getValue());

        // The end of the range must be hit exactly; other values may be off a little, having gone
        // through the 0 to 1 float and back.
        if (juce::String (c.typed) == "1000")
            EXPECT_FLOAT_EQ (value, parameter.getNormalisableRange().end) << c.typed;
        else
            EXPECT_NEAR (value, c.expected, 0.01f) << c.typed;

        EXPECT_EQ (log.gesturesWithChanges, c.gestures) << c.typed;
        EXPECT_EQ (log.changesOutsideGestures, 0) << c.typed;
        EXPECT_EQ (log.nestedStarts, 0) << c.typed;
    }
}
