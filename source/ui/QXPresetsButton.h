#pragma once

#include "state/StateStore.h"
#include "ui/BrowserToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset name display in the header strip. It shows the current preset name ("Default"
    when none is set), toggles the preset browser from a small area over the artwork's
    triangle at its right end, and opens the rename dialog from the rest of its surface. */
class QXPresetsButton
    : public juce::Component
    , private juce::ValueTree::Listener
    , private juce::AsyncUpdater
{
public:
    QXPresetsButton (zerval::state::StateStore&, zerval::ui::BrowserToggle&);
    ~QXPresetsButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The name as drawn. */
    juce::String getShownName() const;

    juce::Rectangle<int> getBrowserToggleArea() const noexcept { return browserToggleArea; }

    /** Shows the browser when it is hidden, hides it when it is shown. */
    void toggleBrowser();

    /** Opens the asynchronous rename dialog; "OK" renames the current preset, no file is
        touched. Returns the dialog, which deletes itself when dismissed. */
    juce::AlertWindow* openRenameDialog();

private:
    // The name lives in the parameter tree, which a state restore replaces whole (the
    // wrapper's "Load a saved state...", a preset load): follow it there as well.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void handleAsyncUpdate() override;

    juce::Font nameFont { 30.0f };
    zerval::state::StateStore& store;
    zerval::ui::BrowserToggle& browserToggle;
    juce::Rectangle<int> browserToggleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXPresetsButton)
};
