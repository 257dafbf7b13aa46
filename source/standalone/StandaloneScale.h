#pragma once

/** The stand-alone app is drawn at the desktop's scale (see ui/DesktopScale.h): its windows, menus
    and dialogs alike. JUCE applies a scale of its own on some desktops (GNOME's, or one guessed
    from the monitor's size); the app's global scale makes up the difference, so the two never
    multiply. Call once the display is known, before the first window opens. */
namespace zerval::standalone
{
/** The global scale that turns JUCE's own display scale into the desktop scale. */
double globalScaleFor (double desktopScale, double juceDisplayScale) noexcept;

void applyDesktopScale();
} // namespace zerval::standalone
