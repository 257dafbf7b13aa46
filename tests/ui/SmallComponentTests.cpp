/*
 * Exercises the mode chooser, the logo and the slider's value text without opening a window. The
 * chooser tests run against a real processor: a made-up click or a parameter change goes in, and
 * the result is read back both from the mode parameter and from the label colours in a rendered
 * image. The logo test measures rendered pixels, and the slider test compares text with that of a
 * plain juce::Slider.
 */
#include "PluginProcessor.h"
#include "helpers/EngineFixture.h"
#include "helpers/UiTestHelpers.h"
#include "params/ParameterIds.h"
#include "ui/ModeChooser.h"
#include "ui/Pictures.h"
#include "ui/QX.h"
#include "ui/QXSlider.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zerval::test;

namespace
{
// Builds a single left click without a drag, for handing straight to a mouse handler. The position
// is relative to the component, which stands as both the receiver and the origin of the event.
juce::MouseEvent clickAt (juce::Component& component, juce::Point<int> position)
{
    const auto pos = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
        now, pos, now, 1, false };
}

/** The text colour in each label's box, left to right: Console, Classic, Digital. */
juce::String labelColours (ModeChooser& chooser)
{
    // One rendering serves all labels. Each colour is read from a column that starts at the
    // label's x and spans the component's full height.
    const auto image = renderComponent (chooser);
    juce::StringArray result;

    for (const auto& label : ModeChooser::labels)
        result.add (textColourIn (image, { label.x, 0, ModeChooser::boxWidth, chooser.getHeight() }));

    return result.joinIntoString (" ");
}
} // namespace

TEST (ModeChooser, HitAreasAreThreeBoxesWithGapsBetween)
{
    struct Case
    {
        juce::Point<int> position;
        std::optional<int> mode;
    };

    // The boxes cover x 0 to 55, 60 to 115 and 120 to 175, each with y 0 to 41, so both edges of a
    // box are tried along with the first pixel past it. From left to right they stand for modes 2,
    // 0 and 1, not 0, 1 and 2.
    const Case cases[] = {
        { { 0, 0 }, 2 },
        { { 55, 41 }, 2 },
        { { 56, 10 }, std::nullopt },
        { { 57, 10 }, std::nullopt },
        { { 59, 10 }, std::nullopt },
        { { 60, 0 }, 0 },
        { { 115, 41 }, 0 },
        { { 116, 10 }, std::nullopt },
        { { 119, 10 }, std::nullopt },
        { { 120, 0 }, 1 },
        { { 175, 41 }, 1 },
        { { 176, 10 }, std::nullopt },
        { { 250, 10 }, std::nullopt },
        { { 30, 42 }, std::nullopt },
        { { -1, 10 }, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ModeChooser::modeAt (c.position), c.mode) << c.position.toString();
}

TEST (ModeChooser, ClickSetsTheModeAndOnlyThatLabelTurnsWhite)
{
    ZervalAudioProcessor processor;
    ModeChooser chooser (processor.getValueTreeState());
    chooser.setSize (300, 33);

    struct Case
    {
        juce::Point<int> click;
        int mode;
        const char* colours; // Console, Classic, Digital
    };

    // The order matters, because all clicks go to the same chooser. A click that misses must leave
    // the mode of the case before it: 57 keeps 2, and 200 keeps 0.
    const Case cases[] = {
        { { 140, 10 }, 1, "grey grey white" }, // "Digital"
        { { 10, 10 }, 2, "white grey grey" }, // "Console"
        { { 57, 10 }, 2, "white grey grey" }, // between boxes: nothing changes
        { { 80, 20 }, 0, "grey white grey" }, // "Classic"
        { { 200, 10 }, 0, "grey white grey" },
    };

    for (const auto& c : cases)
    {
        // Only the press is sent, so the mode has to change on mouse down without waiting for a
        // release.
        chooser.mouseDown (clickAt (chooser, c.click));
        EXPECT_EQ (getParam (processor, zerval::ids::mode), (float) c.mode)
            << "click at " << c.click.toString();
        EXPECT_EQ (labelColours (chooser), juce::String (c.colours)) << "click at " << c.click.toString();
    }
}

TEST (ModeChooser, ShowsModesSetElsewhereAndNoneForAForeignValue)
{
    ZervalAudioProcessor processor;
    ModeChooser chooser (processor.getValueTreeState());
    chooser.setSize (300, 33);

    setParam (processor, zerval::ids::mode, 2.0f);
    EXPECT_EQ (labelColours (chooser), juce::String ("white grey grey"));

    // The parameter never holds 5; written straight into its value, no label is chosen.
    processor.getValueTreeState().getRawParameterValue (zerval::ids::mode)->store (5.0f);
    // Storing into the raw value calls no listener, so the chooser has to look at the value itself
    // to show this.
    EXPECT_EQ (labelColours (chooser), juce::String ("grey grey grey"));
}

TEST (QXLogo, DrawsTheNameCentredInItsBoxAndTheLogoAtHalfSize)
{
    QX logo;
    logo.setLogo (zerval::pictures::logo());
    logo.setSize (300, 33);
    const auto image = renderComponent (logo);

    // The logo: 28 × 28 at (8, 8); the bottom edge at 33 cuts only the picture's empty last rows.
    const juce::Rectangle<int> logoArea (8, 8, 28, 25);
    // (22, 20) lies well inside the logo. The three points after it lie one pixel outside its
    // left, right and top edges.
    EXPECT_FALSE (image.getPixelAt (22, 20).isTransparent());
    EXPECT_TRUE (image.getPixelAt (7, 20).isTransparent());
    EXPECT_TRUE (image.getPixelAt (36, 20).isTransparent());
    EXPECT_TRUE (image.getPixelAt (22, 7).isTransparent());
    // The area stops at 25 rows because 8 + 25 reaches the component's height of 33. The limit
    // leaves room for small differences between two ways of scaling down.
    EXPECT_LT (meanDifference (image, logoArea, halve (zerval::pictures::logo()), { 0, 0, 28, 25 }), 12.0);

    // The name: white text centred on x = 85, at the top of the 170-wide box.
    int left = 300, right = -1;

    // The scan starts at x = 40 to stay clear of the logo, whose last column is 35.
    for (int y = 0; y < 33; ++y)
        for (int x = 40; x < 300; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    // Without any text, left stays 300 and right stays -1, so this fails before the centre is
    // worked out from them.
    ASSERT_GT (right, left);
    EXPECT_NEAR ((left + right) / 2.0, 85.0, 2.0);
    EXPECT_LT (right, 170);
    EXPECT_EQ (textColourIn (image, { 40, 0, 260, 33 }), "white");
}

TEST (QXSlider, BubbleShowsTheValueWithoutPaddedDecimals)
{
    // A plain slider pads to seven decimals; the knobs show the value as a short float.
    QXSlider knob;
    juce::Slider plain;

    // If the two texts were equal, the slider would just be using the framework's own formatting.
    for (const double value : { 1000.0, 123.456789 })
        EXPECT_NE (knob.getTextFromValue (value), plain.getTextFromValue (value)) << value;

    EXPECT_EQ (knob.getTextFromValue (1000.0), "1000");
    EXPECT_EQ (knob.getTextFromValue (-3.25), "-3.25");
}
