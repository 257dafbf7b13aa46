#include "standalone/DisplayCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval::standalone
{
juce::String noDisplayMessage()
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    const auto where = display.isEmpty() ? juce::String ("DISPLAY is not set") : "DISPLAY=" + display;
    return "zerval: cannot open an X display (" + where
           + "); the stand-alone app needs an X display (XWayland works).";
}

bool haveUsableDisplay()
{
    // Without DISPLAY, JUCE would try ":0.0" and could end up on a display that belongs to
    // someone else's session.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;

    // JUCE opens the display when the desktop is first asked for. Without one it finds no screen,
    // and creating the window would crash.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace zerval::standalone
