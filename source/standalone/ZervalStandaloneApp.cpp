/*
 * Takes the app from start to exit. initialise() gives up early without a display; otherwise it
 * installs the quit signals, then settles the settings file and the scale, which the window needs
 * when it is built. A signal ends in systemRequestedQuit(), which stores the plug-in's state and
 * closes open dialogs before it quits. shutdown() then drops the window and writes the settings.
 */
#include "standalone/ZervalStandaloneApp.h"

#include "settings/SettingsFileCheck.h"
#include "settings/SettingsWritable.h"
#include "standalone/DisplayCheck.h"
#include "standalone/StandaloneScale.h"
#include "ui/Notice.h"

#include <iostream>

ZervalStandaloneApp::ZervalStandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    // This only records where the file lives; getUserSettings() opens it later, after initialise()
    // has checked it.
    appProperties.setStorageParameters (options);
}

const juce::String ZervalStandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String ZervalStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }

ZervalStandaloneWindow* ZervalStandaloneApp::createWindow (juce::PropertySet* settings)
{
#ifdef JucePlugin_PreferredChannelConfigurations
    juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfigurations (channels,
        juce::numElementsInArray (channels));
#else
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfigurations;
#endif

    // The caller owns the window. Its colour comes from the default look in force now, since
    // appSkin is set only after this returns.
    return new ZervalStandaloneWindow (getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        settings, channelConfigurations);
}

void ZervalStandaloneApp::initialise (const juce::String&)
{
    if (! zerval::standalone::haveUsableDisplay())
    {
        std::cerr << zerval::standalone::noDisplayMessage() << std::endl;
        // shutdown() still runs after this, with no window and no quit signals.
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // A logout or kill ends the app as closing its window does, settings saved; from before the
    // window exists, so that a session that ends while the app starts does not kill it. The
    // request is handled once the app has started.
    quitSignals = std::make_unique<zerval::standalone::QuitSignals> (
        [this]
        {
            std::cerr << "zerval: asked to quit by a signal; saving the settings" << std::endl;
            systemRequestedQuit();
        });

    const auto settingsFile = appProperties.getStorageParameters().getDefaultFile();
    const auto setAside =
        zerval::settings::setAsideIfUnreadable (settingsFile, zerval::settings::maxAppSettingsBytes);

    zerval::standalone::applyDesktopScale();

    // If a bad file could not be moved aside, the window works on settings in memory, and the file
    // is not opened here.
    mainWindow.reset (
        createWindow (setAside.fileUsable() ? appProperties.getUserSettings() : &unsavedSettings));

    // Everything in this process is Zerval's, so the skin can be the default look.
    juce::LookAndFeel::setDefaultLookAndFeel (&appSkin);

    mainWindow->setVisible (true);

    if (setAside.needed())
    {
        const auto message = setAside.describe (settingsFile);
        std::cerr << message << std::endl;
        zerval::ui::showNotice ("Settings not read", message, mainWindow.get());
    }

    // Said once, now: at the end it would be too late to do anything about it.
    if (setAside.fileUsable())
    {
        if (const auto reason = zerval::settings::checkSettingsWritable (settingsFile); reason.isNotEmpty())
        {
            // Keeps shutdown() from reporting the same failure again.
            settingsSaveRefused = true;
            const auto message =
                "Settings cannot be saved to " + settingsFile.getFullPathName() + ": " + reason
                + ". Changes to the audio set-up, the window and the current state are lost when "
                  "the app ends.";
            std::cerr << message << std::endl;
            zerval::ui::showNotice ("Settings not saved", message, mainWindow.get());
        }
    }
}

void ZervalStandaloneApp::shutdown()
{
    // The framework's window stores its position in the settings as it goes, so it must go before
    // they are saved. The default look is reset because appSkin is a member and goes with the app.
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (! appProperties.saveIfNeeded() && ! settingsSaveRefused)
        std::cerr << "zerval: the settings could not be saved to "
                  << appProperties.getStorageParameters().getDefaultFile().getFullPathName() << std::endl;

    // Goes last, so that a first signal during the save does not cut it short.
    quitSignals = nullptr;
}

void ZervalStandaloneApp::systemRequestedQuit()
{
    // Done while the window still exists; shutdown() sees to it that the settings reach the file.
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // True when a dialog was open. It needs the message loop to close, so the request is made
    // again 100 ms later, and so on until no dialog is left.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
            []
            {
                // The app is looked up afresh, as it may have gone by the time the timer fires.
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
    }
    else
    {
        quit();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();
// JUCE's start-up code calls this by name and owns the app it returns.
juce::JUCEApplicationBase* juce_CreateApplication() { return new ZervalStandaloneApp(); }
