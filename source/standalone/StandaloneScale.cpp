/*
 * Sets JUCE's global scale to the desktop scale divided by JUCE's own.
 */
#include "standalone/StandaloneScale.h"

#include "ui/DesktopScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zerval::standalone
{
double globalScaleFor (double desktopScale, double juceDisplayScale) noexcept
{
    return juceDisplayScale > 0.0 ? desktopScale / juceDisplayScale : desktopScale;
}

void applyDesktopScale()
{
    auto& desktop = juce::Desktop::getInstance();
    double juceScale = 1.0;

    // The display's scale includes the global factor, so that is divided out: 3.0 with a global
    // 1.5 leaves 2.0.
    if (const auto* display = desktop.getDisplays().getPrimaryDisplay())
        juceScale = display->scale / (double) desktop.getGlobalScaleFactor();

    desktop.setGlobalScaleFactor ((float) globalScaleFor (ui::desktopScale(), juceScale));
}
} // namespace zerval::standalone
