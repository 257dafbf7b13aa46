#include "PluginEditor.h"
#include "presets/PresetFiles.h"
#include "presets_ui/UiSupport.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
using WrapperType = juce::AudioProcessor::WrapperType;

struct Window : public juce::DocumentWindow
{
    Window()
        : juce::DocumentWindow ("Zerval", juce::Colours::black, juce::DocumentWindow::allButtons, false)
    {
    }
};

bool isMorvekSkin (juce::LookAndFeel& lookAndFeel)
{
    return dynamic_cast<MorvekBrowserSkin*> (&lookAndFeel) != nullptr;
}

/** An editor at its first-run size, as the stand-alone window holds it. */
class EditorWiring : public PresetUiTest
{
protected:
    EditorWiring() { editor = std::make_unique<ZervalAudioProcessorEditor> (processor); }

    ~EditorWiring() override
    {
        closeEverything();
        editor.reset();
    }

    void putOnDesktop()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    QXMIDIbrowser& browser() { return editor->getBrowser(); }
    juce::ComponentAnimator& animator() { return editor->getAnimator(); }

    std::unique_ptr<ZervalAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorWiring, CarriesTheHeaderAndAHiddenBrowserBetweenMeterAndLogo)
{
    auto& header = editor->getHeader();
    EXPECT_TRUE (header.isVisible());
    EXPECT_FALSE (browser().isVisible());

    const auto index = [this] (juce::Component& c) { return editor->getIndexOfChildComponent (&c); };
    EXPECT_LT (index (editor->getMeter()), index (header));
    EXPECT_LT (index (header), index (browser()));
    EXPECT_LT (index (browser()), index (editor->getLogo()));
    EXPECT_EQ (browser().directoryList.getDirectory(), presetFolder());
}

TEST_F (EditorWiring, HeaderAndBrowserShowDesignColumns140To1703AtHalfScale)
{
    const struct
    {
        int width, height;
    } sizes[] = { { 782, 282 }, { 1564, 564 } };

    for (const auto& size : sizes)
    {
        editor->setSize (size.width, size.height);
        const float rx = (float) size.width / 782.0f, ry = (float) size.height / 282.0f;

        const struct
        {
            const char* what;
            juce::Component& child;
            juce::Rectangle<int> bounds;
            juce::Point<float> topLeftInEditor, bottomRightInEditor;
        } cases[] = {
            { "header", editor->getHeader(), { -140, -2, 1704, 81 }, { -70.0f, -1.0f }, { 782.0f, 39.5f } },
            { "browser", browser(), { -140, 76, 1704, 484 }, { -70.0f, 38.0f }, { 782.0f, 280.0f } },
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (c.child.getBounds(), c.bounds) << c.what;

            const auto topLeft = editor->getLocalPoint (&c.child, juce::Point<float> (0.0f, 0.0f));
            const auto bottomRight =
                editor->getLocalPoint (&c.child, juce::Point<float> (1704.0f, (float) c.bounds.getHeight()));
            const auto firstShown = editor->getLocalPoint (&c.child, juce::Point<float> (140.0f, 0.0f));

            EXPECT_NEAR (topLeft.x, c.topLeftInEditor.x * rx, 0.01f) << c.what << " at " << size.width;
            EXPECT_NEAR (topLeft.y, c.topLeftInEditor.y * ry, 0.01f) << c.what << " at " << size.width;
            EXPECT_NEAR (bottomRight.x, c.bottomRightInEditor.x * rx, 0.01f)
                << c.what << " at " << size.width;
            EXPECT_NEAR (bottomRight.y, c.bottomRightInEditor.y * ry, 0.01f)
                << c.what << " at " << size.width;
            EXPECT_NEAR (firstShown.x, 0.0f, 0.01f)
                << c.what << ": design column 140 is the editor's left edge";
        }
    }
}

TEST_F (EditorWiring, ShowBrowserFadesTheBrowserInAndOut)
{
    putOnDesktop();

    processor.showBrowser = 1;
    ASSERT_TRUE (pumpUntil ([this] { return animator().isAnimating (&browser()); }));
    EXPECT_TRUE (browser().isVisible());
    EXPECT_LT (browser().getAlpha(), 1.0f) << "on its way in";

    ASSERT_TRUE (pumpUntil ([this] { return ! animator().isAnimating(); }));
    EXPECT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().getAlpha(), 1.0f);

    // Fading out hides the browser at once and lets a stand-in fade away over it.
    processor.showBrowser = 0;
    ASSERT_TRUE (pumpUntil ([this] { return ! browser().isVisible(); }));
    EXPECT_TRUE (animator().isAnimating()) << "the stand-in is fading";
    EXPECT_TRUE (pumpUntil ([this] { return ! animator().isAnimating(); }));

    // Other values only refresh the list.
    processor.showBrowser = 2;
    pumpMessages (50);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (animator().isAnimating());
}

TEST_F (EditorWiring, TheNameDisplaysToggleOpensTheBrowserAndAnOverlayClickClosesIt)
{
    putOnDesktop();
    auto& nameDisplay = editor->getHeader().presetsButton;

    click (nameDisplay, { 300, 30 });
    ASSERT_TRUE (pumpUntil ([this] { return browser().isVisible() && ! animator().isAnimating(); }));

    click (browser(), { 100, 100 });
    EXPECT_FALSE (browser().isVisible());
    EXPECT_EQ ((int) processor.showBrowser.getValue(), 0);
}

TEST_F (EditorWiring, OpeningTheBrowserListsPresetsSavedWhileItWasClosed)
{
    ASSERT_TRUE (pumpUntil ([this] { return ! browser().directoryList.isStillLoading(); }));
    EXPECT_EQ (browser().directoryList.getNumFiles(), 0);

    ASSERT_TRUE (
        zerval::presets::save (processor, processor.presetFolder, "Saved Later", "None").result.wasOk());
    processor.showBrowser = 1;

    EXPECT_TRUE (pumpUntil (
        [this]
        {
            return browser().directoryList.getNumFiles() == 1
                   && browser().directoryList.getFile (0).getFileName() == "Saved Later.qxp";
        }));
}

TEST_F (EditorWiring, DoubleClickLoadUpdatesTheNameDisplay)
{
    writePreset ("Presets/Warm.qxp", "Warm Inside", { { "band8id", 4.0f } });
    processor.showBrowser = 1;
    ASSERT_TRUE (pumpUntil ([this] { return ! browser().directoryList.isStillLoading(); }));

    browser().fileDoubleClicked (presetFolder().getChildFile ("Warm.qxp"));
    pumpMessages (20);

    EXPECT_FALSE (browser().isVisible());
    EXPECT_EQ (editor->getHeader().presetsButton.getShownName(), "Warm Inside");
    EXPECT_DOUBLE_EQ (editor->getPanel().getKnob (8).getValue(), 4.0) << "the attached knob follows";
}

//==============================================================================
TEST (EditorLookAndFeel, DialogsAndMenusWearTheBrowserSkinWhileAnEditorExists)
{
    TempFolder temp;
    ZervalAudioProcessor processor;
    processor.presetFolder = zerval::PresetFolder (temp / "Presets", temp / "personal");

    const auto dialogBackground = []
    {
        juce::AlertWindow alert ("Zerval", "message", juce::MessageBoxIconType::NoIcon);
        return alert.findColour (juce::AlertWindow::backgroundColourId);
    };
    const auto menuBackground = []
    { return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::backgroundColourId); };

    const auto frameworkDialog = dialogBackground();
    ASSERT_FALSE (isMorvekSkin (juce::LookAndFeel::getDefaultLookAndFeel()));

    for (int round = 0; round < 3; ++round)
    {
        auto editor = std::make_unique<ZervalAudioProcessorEditor> (processor);

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getDefaultSkin());
        EXPECT_EQ (dialogBackground(),
            editor->getDefaultSkin().findColour (juce::AlertWindow::backgroundColourId));
        EXPECT_EQ (menuBackground(), juce::Colour (0xfd191919)) << "the scheme's menu background";

        editor.reset();

        EXPECT_FALSE (isMorvekSkin (juce::LookAndFeel::getDefaultLookAndFeel())) << "round " << round;
        EXPECT_EQ (dialogBackground(), frameworkDialog) << "round " << round;
    }
}

TEST (EditorLookAndFeel, TheStandAloneWindowWearsTheBrowserSkinThenFallsBackToTheFrameworksLook)
{
    TempFolder temp;
    ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    Window window;

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZervalAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.presetFolder = zerval::PresetFolder (temp / "Presets", temp / "personal");

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* editor = dynamic_cast<ZervalAudioProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        // The window skin the processor put on first is replaced by the editor's skin...
        EXPECT_EQ (&window.getLookAndFeel(), &editor->getDefaultSkin()) << "round " << round;

        // ... and when the editor goes the window falls back to the framework's look, not to the
        // window skin.
        created.reset();
        EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel())
            << "round " << round;
        EXPECT_FALSE (isMorvekSkin (window.getLookAndFeel())) << "round " << round;
    }
}
