#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval::ui
{
/** The asynchronous name-entry dialog that saving and renaming share: a text field "text" holding
    the current preset name, then "OK" (result 1, Return) and "Cancel" (result 0, Escape). The
    caller adds anything else, enters the modal state and owns nothing: the dialog deletes itself. */
juce::AlertWindow* makePresetNameDialog (const juce::String& title, const juce::ValueTree& state,
    juce::Component* parent);
} // namespace zerval::ui
