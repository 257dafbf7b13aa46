#pragma once

#include "skins/MorvekBrowserSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval::ui
{
namespace detail
{
    /** Holds the skin so that it is built before the window and goes after it. */
    struct OwnSkin
    {
        MorvekBrowserSkin skin;
    };
} // namespace detail

/** An alert window that wears its own copy of the browser skin. Zerval's dialogs carry their
    look with them instead of borrowing the process-wide default look-and-feel, which belongs to
    the host, and they may safely outlive the editor that opened them. */
class SkinnedAlertWindow
    : private detail::OwnSkin
    , public juce::AlertWindow
{
public:
    SkinnedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
        juce::Component* componentToCentreAround);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinnedAlertWindow)
};
} // namespace zerval::ui
