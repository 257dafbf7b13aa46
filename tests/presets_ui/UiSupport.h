#pragma once

#include "PluginProcessor.h"
#include "helpers/HangGuard.h"
#include "presets/TempFolder.h"
#include "ui/BrowserToggle.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zerval::test
{
/** Runs the message loop for a while: dialogs, menus, tree notifications and timers are
        all asynchronous, and this build has no modal loops to wait in. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds or the time is up; returns the
        condition. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000);

/** A left-button mouse event at a position in the component's own coordinates. */
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position, int numberOfClicks = 1);

/** Presses and releases the left button at a position in the component's coordinates. */
void click (juce::Component& component, juce::Point<int> position);

/** The topmost modal alert window, if any. */
juce::AlertWindow* topAlert();

/** Modal components that are not alert windows: open popup menus. */
int numOpenMenus();

/** Dismisses every dialog and menu with result 0 and waits until they are gone. */
void closeEverything();

/** The first child button (at any depth) showing this text. */
juce::Button* findButton (juce::Component& parent, const juce::String& text);

/** Paints into a fresh transparent image. */
juce::Image paintToImage (int width, int height, const std::function<void (juce::Graphics&)>& painter);

/** The flag an editor keeps for the browser, for components tested without an editor. */
struct BrowserFlag : public ui::BrowserToggle
{
    bool isBrowserShown() const noexcept override { return shown; }
    void setBrowserShown (bool shouldBeShown) override { shown = shouldBeShown; }

    bool shown = false;
};

/** A processor whose preset folder lies in a temporary folder ("Presets", with the
        personal fallback "personal"); every dialog and menu is closed after each test. */
class PresetUiTest : public ::testing::Test
{
protected:
    PresetUiTest();
    ~PresetUiTest() override;

    juce::File presetFolder() const { return temp / "Presets"; }

    /** Writes a preset holding a processor state with this name and these settings. */
    juce::File writePreset (const juce::String& relativePath, const juce::String& name,
        std::initializer_list<std::pair<const char*, float>> settings = {});

    TempFolder temp;
    ZervalAudioProcessor processor;
    BrowserFlag browserFlag;
};
} // namespace zerval::test
