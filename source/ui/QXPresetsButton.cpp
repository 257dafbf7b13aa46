#include "ui/QXPresetsButton.h"

#include "PluginProcessor.h"
#include "presets/PresetFiles.h"
#include "ui/PresetNameDialog.h"

QXPresetsButton::QXPresetsButton (ZervalAudioProcessor& p)
    : processor (p)
{
    setSize (160, 29);
    processor.presetNameValue.addListener (this);
    processor.parameters.state.addListener (this);
}

QXPresetsButton::~QXPresetsButton()
{
    processor.parameters.state.removeListener (this);
    processor.presetNameValue.removeListener (this);
}

void QXPresetsButton::resized() { browserToggleArea = { 280, 2, 40, 56 }; }

juce::String QXPresetsButton::getShownName() const
{
    return zerval::presets::displayName (processor.parameters.state);
}

void QXPresetsButton::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (nameFont);
    g.drawFittedText (getShownName(), 0, 0, getWidth(), getHeight(), juce::Justification::horizontallyCentred,
        1, 0.0f);
}

void QXPresetsButton::mouseDown (const juce::MouseEvent& e)
{
    if (browserToggleArea.contains (e.getPosition()))
        toggleBrowser();
    else
        openRenameDialog();
}

void QXPresetsButton::toggleBrowser()
{
    processor.showBrowser = (int) processor.showBrowser.getValue() == 1 ? 0 : 1;
}

juce::AlertWindow* QXPresetsButton::openRenameDialog()
{
    auto* dialog =
        zerval::ui::makePresetNameDialog ("Zerval", processor.parameters.state, getTopLevelComponent());

    // The dialog is deleted after its callback has run, and may outlive this button.
    juce::Component::SafePointer<QXPresetsButton> button (this);
    dialog->enterModalState (true,
        juce::ModalCallbackFunction::create (
            [button, dialog] (int result)
            {
                if (result != 1 || button == nullptr)
                    return;

                zerval::presets::rename (button->processor, dialog->getTextEditorContents ("text"));
                button->repaint();
            }),
        true);

    return dialog;
}

void QXPresetsButton::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (processor.presetNameValue))
        repaint();
}

void QXPresetsButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == processor.parameters.state && property == zerval::presets::nameProperty())
        triggerAsyncUpdate();
}

void QXPresetsButton::valueTreeRedirected (juce::ValueTree&) { triggerAsyncUpdate(); }

void QXPresetsButton::handleAsyncUpdate() { repaint(); }
