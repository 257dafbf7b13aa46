#include "helpers/UiTestHelpers.h"
#include "ui/EditorFixture.h"

#include "ui/DesktopScale.h"
#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"

#include <cmath>
#include <cstdlib>
#include <optional>

using namespace zerval::test;

// These run on an X display whose resources say an Xft.dpi, or with GNOME's setting (see
// tests/CMakeLists.txt), with the scale it stands for in ZERVAL_EXPECTED_DESKTOP_SCALE; elsewhere
// they are skipped.
namespace
{
std::optional<double> expectedDesktopScale()
{
    if (const char* text = std::getenv ("ZERVAL_EXPECTED_DESKTOP_SCALE"))
        return juce::String (text).getDoubleValue();

    return std::nullopt;
}

/** Holds an editor the way JUCE's plug-in wrappers do: a window of the size the editor is drawn at. */
struct WrapperWindow : juce::Component
{
    explicit WrapperWindow (juce::AudioProcessorEditor& e)
        : editor (e)
    {
        addAndMakeVisible (editor);
        setBounds (getLocalArea (&editor, editor.getLocalBounds()).withPosition (40, 40));
        addToDesktop (0);
        setVisible (true);
    }

    ~WrapperWindow() override
    {
        removeChildComponent (&editor);
        removeFromDesktop();
    }

    juce::AudioProcessorEditor& editor;
};

class HiDpiTest : public EditorTest
{
protected:
    void SetUp() override
    {
        if (! expectedDesktopScale().has_value() || std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "runs on a display with an Xft.dpi of its own (ctest -R ui.HiDpi)";

        scale = *expectedDesktopScale();
    }

    double scale = 1.0;
};
} // namespace

TEST_F (HiDpiTest, DesktopScaleIsTheOneTheDesktopSets) { EXPECT_EQ (zerval::ui::desktopScale(), scale); }

TEST_F (HiDpiTest, APlugInEditorOpensAtTheDesktopScale)
{
    auto editor = openEditor();
    WrapperWindow window (*editor);
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));

    EXPECT_EQ (editor->getWidth(), 782) << "the editor's own size stays its base size";
    EXPECT_EQ (window.getPeer()->getBounds().getWidth(), juce::roundToInt (782 * scale));
    EXPECT_EQ (window.getPeer()->getBounds().getHeight(), juce::roundToInt (282 * scale));
}

TEST_F (HiDpiTest, KnobsOnScreenAreAsSharpAsTheirPictures)
{
    if (scale != 2.0)
        GTEST_SKIP() << "pictures land 1:1 at twice the base size";

    for (int n = 1; n <= 14; ++n)
        processor.getValueTreeState().getParameter (knobParameterIds[n - 1])->setValueNotifyingHost (0.5f);

    struct Case
    {
        int sizePercent;
        zerval::pictures::Set set; // the pictures that land 1:1 on the screen's pixels
        int factor; // their size over the standard set's
    };
    const Case cases[] = {
        { 100, zerval::pictures::Set::standard, 1 },
        { 200, zerval::pictures::Set::doubled, 2 },
    };

    for (const auto& c : cases)
    {
        auto editor = openEditor();
        editor->setSizePercent (c.sizePercent);
        WrapperWindow window (*editor);
        ASSERT_TRUE (pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));

        // What the window's pixels hold: the editor drawn at the scale its window shows it at.
        const auto screen = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (screen.getWidth(), 1564 * c.factor) << c.sizePercent << " %";

        const auto background = zerval::pictures::background (c.set);

        for (const int n : { 1, 8, 10, 14 })
        {
            const auto bounds = Zerval::knobBounds (n) * c.factor;
            const auto frame =
                frameOf (zerval::pictures::knobStrip (n, c.set), zerval::ui::knobFrameForPosition (0.5f), 60);
            const juce::Point<int> at { bounds.getX() - 140 * c.factor, bounds.getY() + 80 * c.factor };

            const auto cmp = comparePixels (screen, at, frame, 1);
            EXPECT_GT (cmp.compared, 3000 * c.factor * c.factor)
                << "Knob" << n << " at " << c.sizePercent << " %";
            EXPECT_EQ (cmp.mismatched, 0)
                << "Knob" << n << " at " << c.sizePercent << " % (worst " << cmp.worst << ")";

            // The picture as the panel shows it 1:1: its frame over the background.
            auto reference = regionOf (background, bounds);
            {
                juce::Graphics g (reference);
                g.drawImageAt (frame, 0, 0);
            }

            const double onScreen = edgeSharpness (screen, bounds.withPosition (at));
            const double picture = edgeSharpness (reference, reference.getBounds());
            EXPECT_GT (onScreen, 0.95 * picture) << "Knob" << n << " at " << c.sizePercent << " %";
        }
    }
}
