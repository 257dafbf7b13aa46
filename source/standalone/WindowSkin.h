#pragma once

#include "skins/mvwin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval::standalone
{
/** The stand-alone window's own skin. The window wears it only when nothing else has dressed it:
    the editor puts its skin on the window while it exists and takes it off again when it goes. */
class WindowSkin
{
public:
    WindowSkin() = default;

    /** Takes the skin off the window that wears it: JUCE asserts if a skin goes while in use. */
    ~WindowSkin();

    /** Puts the skin on the window, unless the window already wears a skin of its own. */
    void applyTo (juce::Component& window);

    juce::LookAndFeel& getLookAndFeel() noexcept { return skin; }

private:
    mvwin skin;
    juce::Component::SafePointer<juce::Component> skinnedWindow;

    JUCE_DECLARE_NON_COPYABLE (WindowSkin)
};
} // namespace zerval::standalone
