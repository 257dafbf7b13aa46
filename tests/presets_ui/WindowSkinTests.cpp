/*
 * Checks which look a top-level window wears as a WindowSkin and an editor come and go. A bare
 * window takes the WindowSkin, an already dressed one keeps its look, and an editor created later
 * takes over. Once the skin or the editor has gone, the window is back on JUCE's default look.
 * Looks are compared by address, while the last test compares colour values with the panel skin.
 */
#include "PluginEditor.h"
#include "presets_ui/UiSupport.h"
#include "skins/ZervalSkin.h"
#include "standalone/WindowSkin.h"

#include <gtest/gtest.h>

namespace
{
using zerval::standalone::WindowSkin;

// The final false keeps the window off the desktop, yet JUCE still lists it among the top-level
// windows.
struct Window : public juce::DocumentWindow
{
    Window()
        : juce::DocumentWindow ("Zerval", juce::Colours::black, juce::DocumentWindow::allButtons, false)
    {
    }
};
} // namespace

TEST (WindowSkin, DressesOnlyAWindowThatWearsNoSkinOfItsOwn)
{
    // Declared outside the loop so that it outlives each window that wears it.
    MorvekBrowserSkin editorSkin;

    const struct
    {
        const char* what;
        juce::LookAndFeel* worn;
        bool applied;
    } cases[] = {
        { "a bare window", nullptr, true },
        { "a window the editor has dressed", &editorSkin, false },
    };

    for (const auto& c : cases)
    {
        Window window;
        window.setLookAndFeel (c.worn);
        WindowSkin skin;
        skin.applyTo (window);

        // Both outcomes share one check: the addresses must match for the bare window and differ
        // for the dressed one.
        EXPECT_EQ (&window.getLookAndFeel() == &skin.getLookAndFeel(), c.applied) << c.what;
        // The look comes off first because skin is declared after window and is therefore
        // destroyed before it.
        window.setLookAndFeel (nullptr);
    }
}

TEST (WindowSkin, AWindowOutlivingItFallsBackToTheDefaultLook)
{
    Window window;
    auto skin = std::make_unique<WindowSkin>();
    skin->applyTo (window);
    // Without this the final check could pass on a window that was never dressed.
    ASSERT_EQ (&window.getLookAndFeel(), &skin->getLookAndFeel());

    skin.reset(); // JUCE asserts if a skin goes while a window still wears it
    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (WindowSkin, GivesWayToTheEditorAndTheWindowKeepsTheFrameworksLookAfterIt)
{
    zerval::test::TempFolder temp;
    // The window is never handed to the editor, so a window left over from another test would blur
    // what the editor dressed.
    ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    Window window;
    WindowSkin skin;
    skin.applyTo (window);

    // A processor reads this type in its base constructor, so it is set just before construction
    // and reset straight after, to keep later processors from counting as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZervalAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.getPresetFolder() = zerval::PresetFolder (temp / "Presets", temp / "personal");

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<ZervalAudioProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&window.getLookAndFeel(), &editor->getDefaultSkin());

    created.reset();
    // The window does not return to the WindowSkin, although that skin is still alive here.
    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (WindowSkin, SharesThePanelSkinsColours)
{
    WindowSkin windowSkin;
    ZervalSkin panelSkin;
    auto& window = windowSkin.getLookAndFeel();

    for (const int id : { (int) juce::ResizableWindow::backgroundColourId,
             (int) juce::ListBox::backgroundColourId, (int) juce::BubbleComponent::backgroundColourId })
        EXPECT_EQ (window.findColour (id), panelSkin.findColour (id)) << juce::String::toHexString (id);

    using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
    // Colour schemes exist only from LookAndFeel_V4 on, so the base reference has to be cast
    // before its scheme can be compared.
    auto* windowV4 = dynamic_cast<juce::LookAndFeel_V4*> (&window);
    ASSERT_NE (windowV4, nullptr);

    for (const auto ui : { UI::windowBackground, UI::widgetBackground, UI::outline, UI::defaultText })
        EXPECT_EQ (windowV4->getCurrentColourScheme().getUIColour (ui),
            panelSkin.getCurrentColourScheme().getUIColour (ui))
            << (int) ui;
}
