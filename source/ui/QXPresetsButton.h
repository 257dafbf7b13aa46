#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZervalAudioProcessor;

/** The preset name display in the header strip. It shows the current preset name ("Default"
    when none is set), toggles the preset browser from a small area over the artwork's
    triangle at its right end, and opens the rename dialog from the rest of its surface. */
class QXPresetsButton
    : public juce::Component
    , public juce::Value::Listener
    , private juce::ValueTree::Listener
    , private juce::AsyncUpdater
{
public:
    explicit QXPresetsButton (ZervalAudioProcessor&);
    ~QXPresetsButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged (juce::Value&) override;

    /** The name as drawn. */
    juce::String getShownName() const;

    juce::Rectangle<int> getBrowserToggleArea() const noexcept { return browserToggleArea; }

    /** Flips the processor's showBrowser between 1 and 0. */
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
    ZervalAudioProcessor& processor;
    juce::Rectangle<int> browserToggleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXPresetsButton)
};
