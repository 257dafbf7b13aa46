#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval::ui
{
/** Tells the user that something did not work: an asynchronous alert window with an "OK"
        button that deletes itself when dismissed. The message is also the window's
        accessibility description, so screen readers (and tests) can read it. */
juce::AlertWindow* showNotice (const juce::String& title, const juce::String& message,
    juce::Component* associatedComponent);
} // namespace zerval::ui
