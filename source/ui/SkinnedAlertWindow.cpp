/*
 * Gives the window the skin held by its first base, which the window refers to without owning.
 */
#include "ui/SkinnedAlertWindow.h"

namespace zerval::ui
{
SkinnedAlertWindow::SkinnedAlertWindow (const juce::String& title, const juce::String& message,
    juce::MessageBoxIconType icon, juce::Component* componentToCentreAround)
    : juce::AlertWindow (title, message, icon, componentToCentreAround)
{
    setLookAndFeel (&skin);
}
} // namespace zerval::ui
