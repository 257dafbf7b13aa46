#include "presets_ui/UiSupport.h"

#include <gtest/gtest.h>

namespace
{
using WrapperType = juce::AudioProcessor::WrapperType;

/** A processor built as if by the given plug-in wrapper. */
std::unique_ptr<ZervalAudioProcessor> processorFor (WrapperType wrapper)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<ZervalAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

struct Window : public juce::DocumentWindow
{
    Window()
        : juce::DocumentWindow ("Zerval", juce::Colours::black, juce::DocumentWindow::allButtons, false)
    {
    }
};
} // namespace

TEST (WindowSkin, AppliedOnlyInTheStandAloneAppWithOneTopLevelWindow)
{
    const struct
    {
        const char* what;
        WrapperType wrapper;
        int windows;
        bool applied;
    } cases[] = {
        { "stand-alone, one window", juce::AudioProcessor::wrapperType_Standalone, 1, true },
        { "stand-alone, a dialog open as well", juce::AudioProcessor::wrapperType_Standalone, 2, false },
        { "VST3 plug-in", juce::AudioProcessor::wrapperType_VST3, 1, false },
        { "LV2 plug-in", juce::AudioProcessor::wrapperType_LV2, 1, false },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
        auto processor = processorFor (c.wrapper);
        ASSERT_EQ (processor->wrapperType, c.wrapper);

        std::vector<std::unique_ptr<Window>> windows;
        for (int i = 0; i < c.windows; ++i)
            windows.push_back (std::make_unique<Window>());

        processor->applyWindowSkin();

        EXPECT_EQ (&windows[0]->getLookAndFeel() == &processor->windowSkin, c.applied) << c.what;

        for (auto& w : windows)
            EXPECT_TRUE (w == windows[0] || &w->getLookAndFeel() != &processor->windowSkin) << c.what;

        windows.clear();
    }
}

TEST (WindowSkin, AWindowOutlivingTheProcessorFallsBackToTheDefaultLook)
{
    Window window;
    auto processor = processorFor (juce::AudioProcessor::wrapperType_Standalone);
    processor->applyWindowSkin();
    ASSERT_EQ (&window.getLookAndFeel(), &processor->windowSkin);

    processor.reset(); // JUCE asserts if a skin goes while a window still wears it
    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (WindowSkin, CarriesTheSharedColours)
{
    ZervalAudioProcessor processor;
    EXPECT_EQ (processor.windowSkin.findColour (juce::ResizableWindow::backgroundColourId),
        juce::Colour (0xff0c0c0c));
    EXPECT_EQ (processor.windowSkin.findColour (juce::ListBox::backgroundColourId),
        juce::Colour (0x00191919));
    EXPECT_EQ (processor.windowSkin.findColour (juce::BubbleComponent::backgroundColourId),
        juce::Colour (0xb3191919));
    EXPECT_EQ (processor.windowSkin.getCurrentColourScheme().getUIColour (
                   juce::LookAndFeel_V4::ColourScheme::UIColour::windowBackground),
        juce::Colour (0xff323e44));
}
