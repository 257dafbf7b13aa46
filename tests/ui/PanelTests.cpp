/*
 * Checks the panel on its own, without an editor or a processor. Positions are compared with a
 * table of literal bounds, which the panel must match when new and after resizing. Drawing is
 * checked by rendering the panel to an image and comparing regions of it, pixel for pixel, with
 * frames cut from the pictures or with the bare background. The last test uses the image cache to
 * tell whether pictures have been decoded.
 */
#include "BinaryData.h"
#include "helpers/UiTestHelpers.h"
#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"
#include "ui/ZervalPanel.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
// One control as the panel must carry it: its component ID and its bounds in the panel's own
// coordinates.
struct ControlCase
{
    const char* id;
    juce::Rectangle<int> bounds;
};

// Every size is the frame size of the control's picture.
const ControlCase controlCases[] = {
    { "Knob1", { 215, 55, 105, 101 } },
    { "Knob2", { 401, 57, 103, 98 } },
    { "Knob3", { 584, 55, 105, 100 } },
    { "Knob4", { 1151, 53, 104, 102 } },
    { "Knob5", { 1337, 57, 107, 98 } },
    { "Knob6", { 1522, 54, 109, 103 } },
    { "Knob7", { 175, 326, 111, 99 } },
    { "Knob8", { 361, 324, 106, 102 } },
    { "Knob9", { 546, 326, 106, 100 } },
    { "Knob10", { 783, 326, 100, 100 } },
    { "Knob11", { 959, 326, 104, 101 } },
    { "Knob12", { 1187, 326, 106, 99 } },
    { "Knob13", { 1372, 327, 108, 101 } },
    { "Knob14", { 1556, 327, 111, 101 } },
    { "Button1", { 224, 224, 59, 34 } },
    { "Button2", { 410, 228, 57, 29 } },
    { "Button3", { 594, 228, 56, 30 } },
    { "Button4", { 740, 248, 72, 38 } },
    { "Button5", { 1034, 248, 71, 38 } },
    { "Button6", { 1194, 226, 56, 31 } },
    { "Button7", { 1378, 228, 56, 29 } },
    { "Button8", { 1562, 228, 57, 28 } },
};

// Looks at direct children only and returns null if none has the ID. The first test asserts on
// that before it uses the pointer.
juce::Component* findChild (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == id)
            return child;

    return nullptr;
}
} // namespace

TEST (Panel, CarriesTwentyTwoControlsAtTheirPictureBounds)
{
    Zerval panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1844, 484));
    // 14 knobs and 8 switches.
    EXPECT_EQ (panel.getNumChildComponents(), 22);

    for (const auto& c : controlCases)
    {
        auto* control = findChild (panel, c.id);
        ASSERT_NE (control, nullptr) << c.id;
        EXPECT_EQ (control->getBounds(), c.bounds) << c.id;
        EXPECT_TRUE (control->isVisible()) << c.id;
        EXPECT_TRUE (control->isEnabled()) << c.id;
        // Compares addresses: the control must share the very same look-and-feel object, not just
        // one of the same kind.
        EXPECT_EQ (&control->getLookAndFeel(), &panel.getKnob (1).getLookAndFeel())
            << c.id << " uses the panel skin";
    }

    // Knobs first, then switches, in number order.
    for (int n = 1; n <= 14; ++n)
        EXPECT_EQ (panel.getChildComponent (n - 1), &panel.getKnob (n));

    // The knobs take child indices 0 to 13, so switch 1 is at 14 and switch 8 at 21. Child order
    // is also drawing order.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ (panel.getChildComponent (13 + n), &panel.getSwitch (n));

    // The frame of every knob picture has exactly its knob's size.
    for (int n = 1; n <= 14; ++n)
    {
        // A strip holds 60 frames below one another at the knob's width. Knob1 is 101 high, so its
        // strip must be 6060 high. A size off by one pixel would shift each later frame further.
        const auto strip = zerval::pictures::knobStrip (n);
        EXPECT_EQ (strip.getWidth(), panel.getKnob (n).getWidth()) << "Knob" << n;
        EXPECT_EQ (strip.getHeight(), 60 * panel.getKnob (n).getHeight()) << "Knob" << n;
    }

    // A switch has a single picture, not a strip, and it must fill the switch exactly.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ (zerval::pictures::switchPicture (n).getBounds(), panel.getSwitch (n).getLocalBounds())
            << "Button" << n;
}

TEST (Panel, KnobsAreVerticalDragRotariesWithoutTextBoxes)
{
    Zerval panel;

    for (int n = 1; n <= 14; ++n)
    {
        auto& knob = panel.getKnob (n);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag) << "Knob" << n;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox) << "Knob" << n;
    }

    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE (panel.getSwitch (n).getButtonText().isEmpty()) << "Button" << n;
}

TEST (Panel, ResizingLeavesEveryControlInPlace)
{
    Zerval panel;

    for (auto size :
        { juce::Point<int> (1704, 484), juce::Point<int> (300, 200), juce::Point<int> (3000, 1000) })
    {
        // The sizes are narrower, far smaller and larger than the panel's 1844 x 484. At 300 x 200
        // many controls lie outside the panel and must still keep their bounds.
        panel.setSize (size.x, size.y);

        for (const auto& c : controlCases)
            EXPECT_EQ (findChild (panel, c.id)->getBounds(), c.bounds)
                << c.id << " at " << size.x << "x" << size.y;
    }
}

TEST (Panel, DrawsTheBackgroundWithKnobFramesAndLitSwitchesOnTop)
{
    Zerval panel;
    const auto background = zerval::pictures::background();

    // Neighbours get opposite states, even knobs at the top and odd ones at the bottom, so a
    // picture or state taken from the wrong number shows up in the comparison.
    for (int n = 1; n <= 14; ++n)
    {
        panel.getKnob (n).setRange (0.0, 1.0);
        panel.getKnob (n).setValue (n % 2 == 0 ? 1.0 : 0.0, juce::dontSendNotification);
    }

    for (int n = 1; n <= 8; ++n)
        panel.getSwitch (n).setToggleState (n % 2 == 1, juce::dontSendNotification);

    const auto image = renderComponent (panel);

    for (int n = 1; n <= 14; ++n)
    {
        const auto bounds = Zerval::knobBounds (n);
        // The top position shows frame 58 although the strip has 60, whose last index is 59;
        // position 0 shows frame 0.
        const auto frame = frameOf (zerval::pictures::knobStrip (n), n % 2 == 0 ? 58 : 0, 60);
        const auto cmp = comparePixels (image, bounds.getPosition(), frame, 0);
        // Makes sure enough pixels took part, since a comparison that skipped nearly all of them
        // would report no mismatch either.
        EXPECT_GT (cmp.compared, 2000) << "Knob" << n;
        EXPECT_EQ (cmp.mismatched, 0) << "Knob" << n;
    }

    for (int n = 1; n <= 8; ++n)
    {
        const auto bounds = Zerval::switchBounds (n);
        // A switch that is off must leave the background untouched, so the expected picture is the
        // background's own region.
        const auto expected =
            n % 2 == 1 ? zerval::pictures::switchPicture (n) : regionOf (background, bounds);
        EXPECT_EQ (comparePixels (image, bounds.getPosition(), expected, 0).mismatched, 0)
            << "Button" << n << (n % 2 == 1 ? " on" : " off");
    }

    // Away from the controls only the background shows: the meter window and a section title.
    for (auto area : { juce::Rectangle<int> (783, 53, 295, 165), juce::Rectangle<int> (150, 8, 188, 30) })
        EXPECT_EQ (comparePixels (image, area.getPosition(), regionOf (background, area), 0).mismatched, 0);
}

TEST (Pictures, DecodeAllLeavesEveryPictureDecodedInTheCache)
{
    // A sample with the first and last numbered pictures. The addresses must be those of the
    // embedded data, as the cache finds pictures by them.
    const void* const resources[] = { BinaryData::zervalbg_png, BinaryData::zervalmeter_png,
        BinaryData::qx_png, BinaryData::zervalknob1_png, BinaryData::zervalknob7_png,
        BinaryData::zervalknob14_png, BinaryData::zervalbutton1_png, BinaryData::zervalbutton8_png };

    // The image cache keys pictures from memory by their data address.
    auto cached = [] (const void* data)
    { return juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data).isValid(); };

    // Drops pictures that nothing but the cache still holds, such as those from earlier tests.
    // Without this the check before decodeAll could find them already there.
    juce::ImageCache::releaseUnusedImages();

    for (const void* data : resources)
        ASSERT_FALSE (cached (data));

    zerval::pictures::decodeAll();

    for (const void* data : resources)
        EXPECT_TRUE (cached (data));

    // The meter strip is 60 frames of 295 x 165, the size of the meter window compared above: 60 *
    // 165 = 9900.
    EXPECT_EQ (zerval::pictures::meterStrip().getBounds(), juce::Rectangle<int> (0, 0, 295, 9900));
    EXPECT_EQ (zerval::pictures::logo().getBounds(), juce::Rectangle<int> (0, 0, 57, 57));
    // Numbers just outside the ranges, 0 below the first knob and 9 past the last switch, must
    // give a null image instead of a neighbour's picture.
    EXPECT_TRUE (zerval::pictures::knobStrip (0).isNull());
    EXPECT_TRUE (zerval::pictures::switchPicture (9).isNull());
}
