#pragma once

#include "skins/MorvekBrowserSkin.h"
#include "standalone/QuitSignals.h"
#include "standalone/ZervalStandaloneWindow.h"

/** The stand-alone application: JUCE's plug-in window with its audio device, options menu and
    settings file (~/.config/Zerval.settings), as the framework's own stand-alone app builds it,
    plus a few things of Zerval's own. Everything is drawn at the desktop's scale (Xft.dpi or
    GNOME's setting). With no usable X display it prints one line and exits with
    status 1 instead of crashing while it builds the window, and the whole application (the
    window's options menu and the audio settings dialog included) wears the browser skin. A
    settings file that could not be read safely is moved aside before the window reads it, and
    the app says so once its window is open; so it does when the settings cannot be saved.
    SIGTERM, SIGINT and SIGHUP quit it as closing the window does, settings saved. */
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
    ZervalStandaloneWindow* createWindow (juce::PropertySet* settings);

    MorvekBrowserSkin appSkin; // outlives the window, which may wear it
    juce::ApplicationProperties appProperties;
    juce::PropertySet unsavedSettings; // when the settings file could not be moved aside
    std::unique_ptr<ZervalStandaloneWindow> mainWindow;
    std::unique_ptr<zerval::standalone::QuitSignals> quitSignals;
    bool settingsSaveRefused = false; // the user has been told that the settings cannot be saved
};
