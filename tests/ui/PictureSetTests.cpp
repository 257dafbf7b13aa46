/*
 * Checks the doubled pictures against the standard ones, when they get decoded, and how sharp they
 * look on screen. Whether a doubled picture has been decoded is read from the process-wide image
 * cache, so the fixture first waits until earlier tests' pictures have left it. The editor is then
 * rendered to an image at chosen sizes; rendering is what makes it fetch a set.
 */
#include "helpers/UiTestHelpers.h"
#include "ui/EditorFixture.h"

#include "BinaryData2x.h"
#include "ui/ControlIds.h"
#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"

#include <cmath>
#include <vector>

using namespace zerval::test;
using zerval::pictures::Set;

namespace
{
// The same picture from both sets. The images are shared handles, so the pixels stay in memory as
// long as a pair exists.
struct PicturePair
{
    juce::String name;
    juce::Image standard, doubled;
};

// Fetching the doubled pictures decodes them, so they can still be cached when a later test
// begins; PictureSetTest waits for that to pass.
std::vector<PicturePair> everyPicturePair()
{
    std::vector<PicturePair> pairs {
        { "background", zerval::pictures::background(), zerval::pictures::background (Set::doubled) },
        { "meter", zerval::pictures::meterStrip(), zerval::pictures::meterStrip (Set::doubled) },
        { "logo", zerval::pictures::logo(), zerval::pictures::logo (Set::doubled) },
        { "header", zerval::pictures::headerArtwork(), zerval::pictures::headerArtwork (Set::doubled) },
    };

    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
        pairs.push_back ({ "Knob" + juce::String (n), zerval::pictures::knobStrip (n),
            zerval::pictures::knobStrip (n, Set::doubled) });

    for (int n = 1; n <= zerval::ui::numSwitches; ++n)
        pairs.push_back ({ "Button" + juce::String (n), zerval::pictures::switchPicture (n),
            zerval::pictures::switchPicture (n, Set::doubled) });

    return pairs;
}

// Asks the cache by data address, which finds a picture but does not decode it, so the check does
// not cause what it looks for. The numbered pictures are sampled by their first and last.
bool anyDoubledPictureDecoded()
{
    const char* const doubled[] = { BinaryData2x::zervalbg_png, BinaryData2x::zervalmeter_png,
        BinaryData2x::qx_png, BinaryData2x::menupresets_png, BinaryData2x::zervalknob1_png,
        BinaryData2x::zervalknob14_png, BinaryData2x::zervalbutton1_png, BinaryData2x::zervalbutton8_png };

    for (const char* data : doubled)
        if (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data).isValid())
            return true;

    return false;
}

// Normalised knob position 0.5 shows this frame.
const int halfwayFrame = zerval::ui::knobFrameForPosition (0.5f);

class PictureSetTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // Puts the knobs halfway before a test opens its editor, so the frame to expect is
        // halfwayFrame.
        for (int n = 1; n <= zerval::ui::numKnobs; ++n)
            processor.getValueTreeState()
                .getParameter (knobParameterIds[n - 1])
                ->setValueNotifyingHost (0.5f);

        // Pictures another test let go of leave the cache at its next purge, every two seconds.
        // Each look into the cache counts as a use, so it looks only between purges.
        for (int purge = 0; purge < 4 && anyDoubledPictureDecoded(); ++purge)
            pumpMessages (2100);

        // After four waits, 8.4 seconds in all, a picture still cached is being held somewhere.
        // Going on would blame the editor for decoding it.
        ASSERT_FALSE (anyDoubledPictureDecoded());
    }
};
} // namespace

TEST (PictureSet, EveryDoubledPictureIsTheStandardOneAtTwiceItsSize)
{
    for (const auto& p : everyPicturePair())
    {
        ASSERT_TRUE (p.standard.isValid()) << p.name;
        ASSERT_TRUE (p.doubled.isValid()) << p.name;
        EXPECT_EQ (p.doubled.getWidth(), 2 * p.standard.getWidth()) << p.name;
        EXPECT_EQ (p.doubled.getHeight(), 2 * p.standard.getHeight()) << p.name;
        EXPECT_EQ (p.doubled.getFormat(), p.standard.getFormat()) << p.name;

        // Reduced to the standard size, it is the same picture (both sets are reduced from the same
        // drawing, with a finer filter than a 2 x 2 box).
        const auto reduced = halve (p.doubled.convertedToFormat (juce::Image::ARGB));
        const auto standard = p.standard.convertedToFormat (juce::Image::ARGB);
        // Both images are in ARGB by now, so formats play no part. The mean leaves room for the
        // two filters to differ slightly along edges.
        EXPECT_LT (meanDifference (reduced, reduced.getBounds(), standard, standard.getBounds()), 4.0)
            << p.name;
    }
}

TEST_F (PictureSetTest, UpToTwiceTheBaseSizeNoDoubledPictureIsDecoded)
{
    auto editor = openEditor();

    // About 0.75, 1, 1.5 and 2 times the base width of 782. At 1564 the standard set lands 1:1:
    // the panel's 1844 less 140 at either side.
    for (const int width : { 587, 782, 1173, 1564 })
    {
        // Whole-number division keeps the base shape of 782 x 282: 1173 gives 423, and 587 gives
        // 211.
        editor->setSize (width, width * 282 / 782);
        renderComponent (*editor);
        EXPECT_FALSE (anyDoubledPictureDecoded()) << width;
    }

    // Four times the base size, 4 * 782 by 4 * 282, where standard pictures would have to be
    // enlarged.
    editor->setSize (3128, 1128);
    renderComponent (*editor);
    EXPECT_TRUE (anyDoubledPictureDecoded()) << "drawn on more pixels, the doubled set is decoded";
}

TEST_F (PictureSetTest, AtFourTimesTheBaseSizeKnobsAreAsSharpAsTheirDoubledPictures)
{
    auto editor = openEditor();
    editor->setSize (3128, 1128);
    const auto screen = renderComponent (*editor);
    const auto background = zerval::pictures::background (Set::doubled);

    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
    {
        if (! editor->getPanel().getKnob (n).isEnabled())
            continue;

        const auto bounds = Zerval::knobBounds (n) * 2;
        const auto frame = frameOf (zerval::pictures::knobStrip (n, Set::doubled), halfwayFrame, 60);
        // From panel to editor coordinates at this size: the editor cuts 280 pixels off the left
        // and adds 160 above. Knob1 at 215, 55 doubles to 430, 110 and lands at 150, 270.
        const juce::Point<int> at { bounds.getX() - 280, bounds.getY() + 160 };

        const auto cmp = comparePixels (screen, at, frame, 1);
        EXPECT_GT (cmp.compared, 12000) << "Knob" << n;
        EXPECT_EQ (cmp.mismatched, 0) << "Knob" << n << " (worst " << cmp.worst << ")";

        // Knob edges blend into what lies behind them, so the fair reference is the frame drawn
        // over the background, not the frame alone.
        auto reference = regionOf (background, bounds);
        {
            juce::Graphics g (reference);
            g.drawImageAt (frame, 0, 0);
        }

        // An enlarged standard picture would have softer edges than this reference and fall below
        // the limit.
        EXPECT_GT (edgeSharpness (screen, bounds.withPosition (at)),
            0.95 * edgeSharpness (reference, reference.getBounds()))
            << "Knob" << n;
    }

    // The meter, the header artwork and a lit switch come from the doubled set too.
    const auto meterFrame =
        frameOf (zerval::pictures::meterStrip (Set::doubled), editor->getMeter().getFrameIndex(), 60);
    // The meter window's corner at 783, 53 on the panel, converted as for the knobs: 2 * 783 - 280
    // = 1286 and 2 * 53 + 160 = 266.
    EXPECT_EQ (comparePixels (screen, { 1286, 266 }, meterFrame, 1).mismatched, 0) << "meter";
}
