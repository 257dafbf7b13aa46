#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The scale the desktop asks windows to be drawn at: 2 on a 200 % screen. X desktops say it in
    two ways that this reads, in this order:
    - the X resource Xft.dpi (KDE, Xfce, most window managers, and GNOME too), 96 dpi being 1;
    - GNOME's own setting, org.gnome.desktop.interface scaling-factor, when no Xft.dpi is set.
    Scales are kept to quarter steps between 0.75 and 4, so a dpi of 100 leaves pictures 1:1. */
namespace zerval::ui
{
inline constexpr double referenceDpi = 96.0;
inline constexpr double smallestDesktopScale = 0.75;
inline constexpr double largestDesktopScale = 4.0;

/** Xft.dpi from the text of an X resource database (the root window's RESOURCE_MANAGER, what
        `xrdb -query` prints); none when it is absent or not a positive number. */
std::optional<double> xftDpiFromResources (const juce::String& resources);

/** GNOME's scaling-factor from what `gsettings get org.gnome.desktop.interface scaling-factor`
        prints ("uint32 2"); none for 0 (automatic) or anything unreadable. */
std::optional<double> gnomeScaleFromGsettings (const juce::String& output);

/** The scale for an Xft.dpi and a GNOME factor, each optional: see above. 1 when neither is known. */
double desktopScaleFrom (std::optional<double> xftDpi, std::optional<double> gnomeScale);

/** The running desktop's scale: the X server's resources (read once per process; none without
        a display) and GNOME's setting through gsettings when that is on the PATH. */
double desktopScale();
} // namespace zerval::ui
