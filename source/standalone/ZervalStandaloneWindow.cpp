/*
 * Puts its own options button and file handling on the framework's window. Saving and loading each
 * open an asynchronous file chooser, whose callback hands the chosen file to saveState() or
 * loadState(); both report a failure in a notice, not to their caller. The audio settings and the
 * reset are still the framework's.
 */
#include "standalone/ZervalStandaloneWindow.h"

#include "PluginProcessor.h"
#include "state/StateFile.h"
#include "ui/Notice.h"

ZervalStandaloneWindow::ZervalStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
    juce::PropertySet* settings,
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts>& channelConfigurations)
    : juce::StandaloneFilterWindow (title, backgroundColour, settings, false, {}, nullptr,
        channelConfigurations)
{
    // The framework's button is a direct child of the window, named "Options".
    for (auto* child : getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr && child->getName() == options.getName())
            child->setVisible (false);

    options.setTriggeredOnMouseDown (true);
    options.onClick = [this] { showOptionsMenu(); };
    // Called on Component by name because ResizableWindow has its own version, which asserts in
    // debug builds: children normally belong in the content component.
    juce::Component::addAndMakeVisible (options);
    // Calls to resized() during the base constructor could not reach this class, so the button has
    // no bounds yet.
    resized();

    // The editor, made by the framework's constructor, has normally dressed the window already.
    windowSkin.applyTo (*this);
}

void ZervalStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    // The button ends 2 pixels above the title bar's lower edge: a height of 26 gives a button
    // from 6 to 24.
    options.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void ZervalStandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem ("Audio/MIDI Settings...", [this] { pluginHolder->showAudioSettingsDialog(); });
    menu.addSeparator();
    menu.addItem ("Save current state...", [this] { askUserToSaveState(); });
    menu.addItem ("Load a saved state...", [this] { askUserToLoadState(); });
    menu.addSeparator();
    menu.addItem ("Reset to default state", [this] { resetToDefaultState(); });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&options));
}

void ZervalStandaloneWindow::askUserToSaveState()
{
    auto& holder = *pluginHolder;
    // launchAsync() returns at once, so the holder keeps the chooser alive until the user has
    // answered.
    holder.stateFileChooser = std::make_unique<juce::FileChooser> ("Save current state",
        zerval::state::initialStateFile (holder.getLastFile()));

    holder.stateFileChooser->launchAsync (juce::FileBrowserComponent::saveMode
                                              | juce::FileBrowserComponent::canSelectFiles
                                              | juce::FileBrowserComponent::warnAboutOverwriting,
        [safeThis = juce::Component::SafePointer<ZervalStandaloneWindow> (this)] (
            const juce::FileChooser& chooser)
        {
            // The window may have closed while the dialog was open; a cancelled dialog gives an
            // empty File.
            if (safeThis == nullptr || chooser.getResult() == juce::File())
                return;

            safeThis->saveState (chooser.getResult());
        });
}

void ZervalStandaloneWindow::saveState (const juce::File& file)
{
    // Checked before the path is remembered, so a refused target does not become the next dialog's
    // starting point.
    if (const auto reason = zerval::state::checkStateFileTarget (file); reason.isNotEmpty())
    {
        zerval::ui::showNotice ("Error whilst saving",
            "The state was not saved: " + reason + ". Choose a folder, then type a name for the file.", this);
        return;
    }

    auto& holder = *pluginHolder;

    // The key that the holder's getLastFile() reads. Its setLastFile() wants a FileChooser, and
    // here there is only a File. The holder may have no settings at all.
    if (auto* settings = holder.settings.get())
        settings->setValue ("lastStateFile", file.getFullPathName());

    juce::MemoryBlock data;
    holder.processor->getStateInformation (data);

    if (const auto saved = zerval::state::saveStateFile (file, data); saved.failed())
        zerval::ui::showNotice ("Error whilst saving",
            "Couldn't write " + file.getFullPathName() + " (" + saved.getErrorMessage()
                + "). Any earlier file of that name is unchanged.",
            this);
}

void ZervalStandaloneWindow::askUserToLoadState()
{
    auto& holder = *pluginHolder;
    holder.stateFileChooser =
        std::make_unique<juce::FileChooser> ("Load a saved state", holder.getLastFile());

    holder.stateFileChooser->launchAsync (juce::FileBrowserComponent::openMode
                                              | juce::FileBrowserComponent::canSelectFiles,
        [safeThis = juce::Component::SafePointer<ZervalStandaloneWindow> (this)] (
            const juce::FileChooser& chooser)
        {
            if (safeThis == nullptr || chooser.getResult() == juce::File())
                return;

            // Remembered before the load is tried, so the next dialog starts at this file even if
            // it is refused.
            safeThis->pluginHolder->setLastFile (chooser);
            safeThis->loadState (chooser.getResult());
        });
}

void ZervalStandaloneWindow::loadState (const juce::File& file)
{
    // getStateStore() belongs to our processor class, not to the framework's; with any other
    // processor nothing is loaded and no notice appears.
    auto* processor = dynamic_cast<ZervalAudioProcessor*> (pluginHolder->processor.get());

    if (processor == nullptr)
        return;

    // Goes to the state store directly because setStateInformation() returns nothing and could not
    // say why a file was refused.
    if (const auto loaded = zerval::state::loadStateFile (file, processor->getStateStore()); loaded.failed())
        zerval::ui::showNotice ("Error whilst loading",
            "Couldn't load " + file.getFileName() + ": " + loaded.getErrorMessage() + ".", this);
}
