/*
 * Builds the name dialog, prefilled from the state, and returns it before it is modal, so that
 * callers can still add controls.
 */
#include "ui/PresetNameDialog.h"

#include "presets/PresetFiles.h"
#include "ui/SkinnedAlertWindow.h"

namespace zerval::ui
{
juce::AlertWindow* makePresetNameDialog (const juce::String& title, const juce::ValueTree& state,
    juce::Component* parent)
{
    auto* dialog = new SkinnedAlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, parent);
    // Callers read the name back under the key "text"; the final false keeps typed characters
    // visible.
    dialog->addTextEditor ("text", zerval::presets::storedName (state), "Enter Preset Name", false);
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}
} // namespace zerval::ui
