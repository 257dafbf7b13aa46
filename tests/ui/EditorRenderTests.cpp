/*
 * Draws the whole editor into an image and checks it against the pictures it is built from. The
 * fixture sets knobs, switches and meter to known states and waits until the editor shows them. At
 * double size one panel unit is one pixel, so pictures are compared directly. At base size the
 * reference is the double-size snapshot halved, so that test relies on the first one for correct
 * content.
 */
#include "ui/EditorFixture.h"

#include "helpers/EngineFixture.h"
#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"

#include <set>

using namespace zerval::test;

namespace
{
// Normalised knob positions and the frames they show.
struct KnobSetting
{
    float normalised;
    int frame;
};

// Neighbouring knobs get different positions, so a knob drawn with its neighbour's frame is
// noticed. Frames follow normalised × 58: 0.5 gives 29, and a full turn gives 58, not the strip's
// last frame, 59.
KnobSetting knobSetting (int n)
{
    switch (n % 3)
    {
        case 0: return { 0.0f, 0 };
        case 1: return { 1.0f, 58 };
        default: return { 0.5f, 29 };
    }
}

const bool switchOn[8] = { false, true, false, true, false, false, true, true }; // EQ (Button5) off
// Knobs expected in grey while the EQ is off; 1, 7, 10 and 11 keep their colours.
const std::set<int> eqKnobs { 2, 3, 4, 5, 6, 8, 9, 12, 13, 14 };

/** Where a panel rectangle lands in an editor of the given width (the height follows the ratio). */
juce::Rectangle<float> panelToEditor (juce::Rectangle<int> b, int editorWidth)
{
    // The scale is 0.5 at width 782 and 1 at 1564. The panel loses 140 columns on the left and
    // moves down 80 rows, so the meter at (783, 53) lands at (643, 133) at double size.
    const float s = 0.5f * (float) editorWidth / 782.0f;
    return { (float) (b.getX() - 140) * s, (float) (b.getY() + 80) * s, (float) b.getWidth() * s,
        (float) b.getHeight() * s };
}

class EditorRenderTest : public EditorTest
{
protected:
    void SetUp() override
    {
        for (int n = 1; n <= 14; ++n)
            processor.getValueTreeState()
                .getParameter (knobParameterIds[n - 1])
                ->setValueNotifyingHost (knobSetting (n).normalised);

        for (int n = 1; n <= 8; ++n)
            setParam (processor, switchParameterIds[n - 1], switchOn[n - 1] ? 1.0f : 0.0f);

        editor = openEditor();
        processor.getMeterLevel().store (0.3f); // fourth root × 60 → frame 44

        // The editor catches up with the processor only while messages run. Waiting for both the
        // meter frame and a disabled EQ knob keeps a snapshot from catching a half-updated state.
        ASSERT_TRUE (pumpUntil (
            [this] {
                return editor->getMeter().getFrameIndex() == 44
                       && ! editor->getPanel().getKnob (2).isEnabled();
            }));
    }

    void TearDown() override { editor.reset(); }

    juce::Image snapshotAt (int width)
    {
        // Multiplying before dividing keeps the height exact: 1564 gives 564 and 782 gives 282.
        editor->setSize (width, width * 282 / 782);
        return renderComponent (*editor);
    }

    static juce::Image expectedKnobFrame (int n)
    {
        auto frame = frameOf (zerval::pictures::knobStrip (n), knobSetting (n).frame, 60);

        if (eqKnobs.count (n) > 0)
        {
            // juce::Image handles share their pixels, so greying the frame without a copy could
            // also grey the strip it came from.
            frame = frame.createCopy();
            frame.desaturate();
        }

        return frame;
    }

    std::unique_ptr<ZervalAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorRenderTest, AtDoubleSizeEveryPictureLandsOneToOneInItsBounds)
{
    const auto image = snapshotAt (1564);
    ASSERT_EQ (image.getHeight(), 564);

    for (int n = 1; n <= 14; ++n)
    {
        const auto at = panelToEditor (Zerval::knobBounds (n), 1564).getPosition().toInt();
        const auto cmp = comparePixels (image, at, expectedKnobFrame (n), 1);
        // Having no mismatches means nothing if few pixels were compared, so the count has a lower
        // bound.
        EXPECT_GT (cmp.compared, 3000) << "Knob" << n;
        EXPECT_EQ (cmp.mismatched, 0) << "Knob" << n << " (worst " << cmp.worst << ")";
    }

    const auto background = zerval::pictures::background();

    for (int n = 1; n <= 8; ++n)
    {
        const auto bounds = Zerval::switchBounds (n);
        // A switch that is off adds no picture of its own; the background already shows it in that
        // state.
        const auto expected =
            switchOn[n - 1] ? zerval::pictures::switchPicture (n) : regionOf (background, bounds);
        const auto cmp =
            comparePixels (image, panelToEditor (bounds, 1564).getPosition().toInt(), expected, 1);
        EXPECT_EQ (cmp.compared, bounds.getWidth() * bounds.getHeight()) << "Button" << n;
        EXPECT_EQ (cmp.mismatched, 0) << "Button" << n << (switchOn[n - 1] ? " lit" : " printed");
    }

    const auto meterFrame = frameOf (zerval::pictures::meterStrip(), 44, 60);
    const auto meterCmp = comparePixels (image, { 643, 133 }, meterFrame, 1);
    // At least nine tenths of the meter's 48675 pixels must take part in the comparison.
    EXPECT_GT (meterCmp.compared, 295 * 165 * 9 / 10);
    EXPECT_EQ (meterCmp.mismatched, 0) << "meter frame 44";

    // The panel's visible columns start at design column 140 (the strip left of Knob7).
    EXPECT_EQ (comparePixels (image, { 0, 80 }, regionOf (background, { 140, 0, 30, 484 }), 1).mismatched, 0);

    // "Classic" (dtype 0) is the white label; the boxes are twice as large at this size.
    EXPECT_EQ (textColourIn (image, { 600, 0, 112, 66 }), "grey");
    // Exactly one label may be white. The boxes lie in the 80 rows above the panel, and dtype is
    // still at its default of 0 because SetUp leaves it alone.
    EXPECT_EQ (textColourIn (image, { 720, 0, 112, 66 }), "white");
    EXPECT_EQ (textColourIn (image, { 840, 0, 112, 66 }), "grey");
}

TEST_F (EditorRenderTest, AtBaseSizeEveryPictureIsTheHalfSizeOfTheDoubleSizeOne)
{
    const auto reference = halve (snapshotAt (1564));
    const auto image = snapshotAt (782);
    ASSERT_EQ (image.getBounds(), reference.getBounds());

    auto check = [&] (juce::Rectangle<int> panelBounds, const juce::String& what)
    {
        // Halved bounds can end between pixels: the meter starts at x = 321.5, so the area is
        // widened to whole pixels.
        const auto area = panelToEditor (panelBounds, 782).getSmallestIntegerContainer();
        const double inPlace = meanDifference (image, area, reference, area);
        // A control measurement against the reference moved by (3, 2). If it did not differ
        // clearly more than the one in place, a small difference would say nothing about position.
        const double shifted = meanDifference (image, area, reference, area.translated (3, 2));
        EXPECT_LT (inPlace, 4.0) << what;
        EXPECT_GT (shifted, 2.0 * inPlace) << what << ": the comparison must notice a picture out of place";
    };

    for (int n = 1; n <= 14; ++n)
        check (Zerval::knobBounds (n), "Knob" + juce::String (n));

    for (int n = 1; n <= 8; ++n)
        check (Zerval::switchBounds (n), "Button" + juce::String (n));

    check ({ 783, 53, 295, 165 }, "meter");
}
