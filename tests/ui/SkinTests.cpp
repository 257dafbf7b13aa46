/*
 * Draws sliders and toggle buttons with ZervalSkin into images and compares the pixels with the
 * stored pictures. KnobFixture ties together a skin, a slider and the filmstrip of one knob
 * number: drawAt sets a position and renders, and frame cuts out the picture expected there. The
 * component ID decides which picture the skin draws, so the tests also try IDs that match nothing.
 * The last two tests ask the skin for colours and layout without drawing.
 */
#include "helpers/UiTestHelpers.h"
#include "skins/ZervalSkin.h"
#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"
#include "ui/QXSlider.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
/** A knob as the panel builds it, on its own, sized to its frame. */
struct KnobFixture
{
    explicit KnobFixture (int knobNumber)
        : strip (zerval::pictures::knobStrip (knobNumber))
    {
        knob.setComponentID (zerval::ui::knobId (knobNumber));
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setLookAndFeel (&skin);
        // The strip stacks its frames vertically, so one frame is the strip's full width and its
        // height divided by the frame count.
        knob.setSize (strip.getWidth(), strip.getHeight() / zerval::ui::filmstripFrames);
    }

    // The slider refers to the skin without owning it, so it lets go before either is destroyed.
    ~KnobFixture() { knob.setLookAndFeel (nullptr); }

    juce::Image drawAt (double position)
    {
        // With the range set to 0 to 1, the position is the slider's value.
        knob.setValue (position, juce::dontSendNotification);
        return renderComponent (knob);
    }

    juce::Image frame (int index) const { return frameOf (strip, index, zerval::ui::filmstripFrames); }

    // Declared before the knob, so it is destroyed after it.
    ZervalSkin skin;
    QXSlider knob;
    juce::Image strip;
};

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Both conditions must hold: images of different size count as different even when no compared
    // pixel mismatches.
    const auto c = comparePixels (a, {}, b, 0, 0);
    return a.getBounds() == b.getBounds() && c.mismatched == 0;
}

bool isGrey (const juce::Image& image)
{
    // A fully transparent pixel has three equal channels and passes as grey, as does an image
    // without pixels.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getRed() != c.getGreen() || c.getGreen() != c.getBlue())
                return false;
        }

    return true;
}
} // namespace

TEST (ZervalSkin, KnobShowsTheFrameForItsPosition)
{
    struct Case
    {
        double position;
        int frame;
    };

    // The frames fit the whole part of position × 59, held at 58: 0.25 gives 14.75 and so 14,
    // while 1.0 gives 59 and so 58. The 58/59 case rules out scaling by 58, which would give 57.
    const Case cases[] = { { 0.0, 0 }, { 0.5, 29 }, { 1.0, 58 }, { 0.25, 14 }, { 58.0 / 59.0, 58 } };

    for (int knobNumber : { 1, 3, 10, 14 })
    {
        KnobFixture f (knobNumber);
        ASSERT_TRUE (f.strip.isValid());

        for (const auto& c : cases)
        {
            const auto drawn = f.drawAt (c.position);
            EXPECT_TRUE (sameImage (drawn, f.frame (c.frame)))
                << "Knob" << knobNumber << " at " << c.position << " should show frame " << c.frame;
            // Frame 0 has no frame before it, so it is held against frame 1.
            EXPECT_FALSE (sameImage (drawn, f.frame (c.frame == 0 ? 1 : c.frame - 1)))
                << "Knob" << knobNumber
                << ": neighbouring frames must differ for this check to mean anything";
        }
    }
}

TEST (ZervalSkin, EachKnobIdPicksItsOwnStrip)
{
    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
    {
        KnobFixture f (n);
        EXPECT_TRUE (sameImage (f.drawAt (0.5), f.frame (29))) << "Knob" << n;
    }

    KnobFixture unknown (1);
    // The size stays that of knob 1, and only the ID changes. The number must match as written:
    // "Knob01" is not taken for "Knob1".
    unknown.knob.setComponentID ("Knob01");
    const auto drawn = unknown.drawAt (0.5);
    EXPECT_EQ (comparePixels (drawn, {},
                   juce::Image (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true), 0, 0)
                   .mismatched,
        0)
        << "a slider without a knob ID draws nothing";
}

TEST (ZervalSkin, DisabledKnobShowsTheSameFrameInGreyAndRecovers)
{
    KnobFixture f (3); // band 1's knob carries a coloured pointer
    const auto colour = f.drawAt (0.5);
    // If the knob were grey to begin with, the check on the disabled knob would prove nothing.
    ASSERT_FALSE (isGrey (colour));

    f.knob.setEnabled (false);
    const auto grey = f.drawAt (0.5);
    EXPECT_TRUE (isGrey (grey));

    // Copies of a juce::Image share their pixels. Without createCopy, desaturating could reach the
    // strip that later frames are cut from.
    auto expected = f.frame (29).createCopy();
    expected.desaturate();
    EXPECT_TRUE (sameImage (grey, expected));

    // The grey copy follows the position too.
    auto expectedTop = f.frame (58).createCopy();
    expectedTop.desaturate();
    EXPECT_TRUE (sameImage (f.drawAt (1.0), expectedTop));

    f.knob.setEnabled (true);
    EXPECT_TRUE (sameImage (f.drawAt (0.5), colour)) << "the stored strip keeps its colours";
}

TEST (ZervalSkin, SwitchShowsItsPictureOnlyWhenOn)
{
    ZervalSkin skin;

    for (int n = 1; n <= zerval::ui::numSwitches; ++n)
    {
        const auto picture = zerval::pictures::switchPicture (n);
        ASSERT_TRUE (picture.isValid());

        juce::ToggleButton button;
        button.setComponentID (zerval::ui::switchId (n));
        button.setLookAndFeel (&skin);
        button.setSize (picture.getWidth(), picture.getHeight());

        button.setToggleState (true, juce::dontSendNotification);
        const auto on = renderComponent (button);
        const auto cmp = comparePixels (on, {}, picture, 0);
        // Counting the compared pixels shows that the zero mismatches below cover the whole
        // picture and not just a part of it.
        EXPECT_EQ (cmp.compared, picture.getWidth() * picture.getHeight()) << "Button" << n << " is opaque";
        EXPECT_EQ (cmp.mismatched, 0) << "Button" << n;

        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (brightestChannel (renderComponent (button), button.getLocalBounds()), 0)
            << "Button" << n << " draws nothing when off";
        // Opaque black would also have a brightest channel of 0, so the centre pixel's alpha is
        // checked as well.
        EXPECT_TRUE (renderComponent (button)
                         .getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2)
                         .isTransparent());

        button.setLookAndFeel (nullptr);
    }
}

TEST (ZervalSkin, SwitchWithoutASwitchIdDrawsNothing)
{
    ZervalSkin skin;

    // Near misses: no ID, numbers outside the range at either end, a lower-case first letter, a
    // padded number and a knob's ID. The button is switched on, since a switch that is off draws
    // nothing anyway.
    for (const char* id : { "", "Button0", "Button9", "button1", "Button01", "Knob1" })
    {
        juce::ToggleButton button;
        button.setComponentID (id);
        button.setLookAndFeel (&skin);
        button.setSize (60, 40);
        button.setToggleState (true, juce::dontSendNotification);

        const auto image = renderComponent (button);
        EXPECT_TRUE (image.getPixelAt (30, 20).isTransparent()) << "ID '" << id << "'";
        EXPECT_TRUE (image.getPixelAt (2, 2).isTransparent()) << "ID '" << id << "'";
        button.setLookAndFeel (nullptr);
    }
}

TEST (ZervalSkin, SharesTheDarkSchemeAndPutsBubblesBelow)
{
    ZervalSkin skin;
    using Scheme = juce::LookAndFeel_V4::ColourScheme;

    EXPECT_EQ (skin.getCurrentColourScheme().getUIColour (Scheme::windowBackground).getARGB(), 0xff323e44u);
    EXPECT_EQ (skin.getCurrentColourScheme().getUIColour (Scheme::widgetBackground).getARGB(), 0xcc191919u);
    EXPECT_EQ (skin.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff0c0c0cu);
    // The top byte is alpha, so this background is fully transparent whatever its other three
    // bytes say.
    EXPECT_EQ (skin.findColour (juce::ListBox::backgroundColourId).getARGB(), 0x00191919u);
    EXPECT_EQ (skin.findColour (juce::BubbleComponent::backgroundColourId).getARGB(), 0xb3191919u);

    QXSlider knob;
    EXPECT_EQ (skin.getSliderPopupPlacement (knob), (int) juce::BubbleComponent::below);
}

TEST (ZervalSkin, ComboBoxTextLeavesFifteenPixelsForTheArrow)
{
    ZervalSkin skin;
    juce::ComboBox box;
    box.setSize (100, 24);
    juce::Label label;
    skin.positionComboBoxText (box, label);
    // For a box of 100 × 24 the label is 100 - 15 = 85 wide and 24 - 2 = 22 high. It starts one
    // pixel in, which leaves 14 pixels to its right.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 85, 22));
    EXPECT_EQ (label.getFont().getHeight(), skin.getComboBoxFont (box).getHeight());
}
