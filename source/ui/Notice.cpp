/*
 * Builds a warning window and shows it without blocking the caller.
 */
#include "ui/Notice.h"

#include "ui/SkinnedAlertWindow.h"

namespace zerval::ui
{
juce::AlertWindow* showNotice (const juce::String& title, const juce::String& message,
    juce::Component* associatedComponent)
{
    auto* alert =
        new SkinnedAlertWindow (title, message, juce::MessageBoxIconType::WarningIcon, associatedComponent);
    alert->setDescription (message);
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey),
        juce::KeyPress (juce::KeyPress::escapeKey));
    // With no callback, the choice is not reported. The returned pointer is valid only until the
    // window is dismissed.
    alert->enterModalState (true, nullptr, true);
    return alert;
}
} // namespace zerval::ui
