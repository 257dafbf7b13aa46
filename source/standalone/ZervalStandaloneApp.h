#pragma once

#include "skins/MorvekBrowserSkin.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The stand-alone application: JUCE's plug-in window with its audio device, options menu and
    settings file (~/.config/Zerval.settings), as the framework's own stand-alone app builds it,
    plus two things of Zerval's own. With no usable X display it prints one line and exits with
    status 1 instead of crashing while it builds the window, and the whole application (the
    window's options menu and the audio settings dialog included) wears the browser skin. */
class ZervalStandaloneApp : public juce::JUCEApplication
{
public:
    ZervalStandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::StandaloneFilterWindow* createWindow();

    MorvekBrowserSkin appSkin; // outlives the window, which may wear it
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
