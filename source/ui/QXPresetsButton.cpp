/*
 * Shows the preset name, read afresh from the state tree at each paint, and splits mouse-downs
 * between the browser toggle and the rename dialog. Tree changes arrive through the listener and
 * become an asynchronous repaint. The destructor reaches the tree through the store, so the store
 * must outlive this button.
 */
#include "ui/QXPresetsButton.h"

#include "presets/PresetFiles.h"
#include "ui/PresetNameDialog.h"

QXPresetsButton::QXPresetsButton (zerval::state::StateStore& s, zerval::ui::BrowserToggle& toggle)
    : store (s)
    , browserToggle (toggle)
{
    setSize (160, 29);
    store.getTree().addListener (this);
}

QXPresetsButton::~QXPresetsButton() { store.getTree().removeListener (this); }

// The area is fixed in the button's own coordinates and starts at x = 280, beyond the
// constructor's width of 160, so it can be clicked only once a parent has widened the button.
void QXPresetsButton::resized() { browserToggleArea = { 280, 2, 40, 56 }; }

juce::String QXPresetsButton::getShownName() const { return zerval::presets::displayName (store.getTree()); }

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

void QXPresetsButton::toggleBrowser() { browserToggle.setBrowserShown (! browserToggle.isBrowserShown()); }

juce::AlertWindow* QXPresetsButton::openRenameDialog()
{
    auto* dialog = zerval::ui::makePresetNameDialog ("Zerval", store.getTree(), getTopLevelComponent());

    // The dialog is deleted after its callback has run, and may outlive this button.
    juce::Component::SafePointer<QXPresetsButton> button (this);
    dialog->enterModalState (true,
        juce::ModalCallbackFunction::create (
            [button, dialog] (int result)
            {
                // The null check must come before the store is reached through the button.
                if (result != 1 || button == nullptr)
                    return;

                zerval::presets::rename (button->store, dialog->getTextEditorContents ("text"));
                button->repaint();
            }),
        true);

    return dialog;
}

void QXPresetsButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // JUCE also reports changes in child trees, hence the comparison of the tree itself. Several
    // changes in a row merge into one repaint on the message thread.
    if (tree == store.getTree() && property == zerval::presets::nameProperty())
        triggerAsyncUpdate();
}

// A replaced tree can bring another name without a property change being reported, so this
// repaints unconditionally.
void QXPresetsButton::valueTreeRedirected (juce::ValueTree&) { triggerAsyncUpdate(); }

void QXPresetsButton::handleAsyncUpdate() { repaint(); }
