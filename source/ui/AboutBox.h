#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval::ui
{
/** The version the About box shows. */
inline constexpr const char* aboutVersion = "2.0.1";

/** The About box text: the version, then the credits, one entry per line. */
juce::String aboutMessage();

/** Shows the About box: an asynchronous message box titled "Zerval" with an "Ok" button, in
    the browser skin; it deletes itself when dismissed. */
void showAboutBox (juce::Component* associatedComponent);
} // namespace zerval::ui
