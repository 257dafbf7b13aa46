/*
 * Checks how a desktop scale is worked out from X resource text, gsettings output and the two
 * values read from them. The functions take plain text and optional numbers, so each test is a
 * table of inputs and results that needs no running desktop.
 */
#include "ui/DesktopScale.h"

#include <gtest/gtest.h>

#include <optional>

using zerval::ui::desktopScaleFrom;
using zerval::ui::gnomeScaleFromGsettings;
using zerval::ui::xftDpiFromResources;

// Spaces around the name and a missing final line break are accepted. An absent, empty, negative
// or non-numeric value gives nothing, and so does a longer name such as Xft.dpiX.
TEST (DesktopScale, XftDpiIsReadFromTheResourceDatabase)
{
    struct Case
    {
        const char* resources;
        std::optional<double> dpi;
    };
    const Case cases[] = {
        { "Xft.dpi:\t192\n", 192.0 },
        { "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0 },
        { "Xft.dpi: 96", 96.0 },
        { "  Xft.dpi :\t120.5\n", 120.5 },
        { "Xcursor.size:\t48\n", std::nullopt },
        { "Xft.dpi:\t\n", std::nullopt },
        { "Xft.dpi:\t-96\n", std::nullopt },
        { "Xft.dpi:\tlarge\n", std::nullopt },
        { "Xft.dpiX:\t192\n", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (xftDpiFromResources (c.resources), c.dpi) << juce::String (c.resources).quoted();
}

// The number follows the type name that gsettings prints. Error text in place of a value gives
// nothing rather than a scale.
TEST (DesktopScale, GnomeScalingFactorIsReadFromGsettings)
{
    struct Case
    {
        const char* output;
        std::optional<double> scale;
    };
    const Case cases[] = {
        { "uint32 2\n", 2.0 },
        { "uint32 1", 1.0 },
        { "uint32 0\n", std::nullopt }, // automatic: says nothing
        { "", std::nullopt },
        { "No such schema \"org.gnome.desktop.interface\"", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (gnomeScaleFromGsettings (c.output), c.scale) << juce::String (c.output).quoted();
}

// The scale is dpi / 96 rounded to a quarter: 100 / 96 is about 1.04 and gives 1.0. The result
// stays within 0.75 and 4, so 30 dpi, about 0.31, gives 0.75.
TEST (DesktopScale, XftDpiComesFirstAndScalesKeepToQuarterSteps)
{
    struct Case
    {
        std::optional<double> xftDpi, gnome;
        double scale;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, 1.0 },
        { 96.0, std::nullopt, 1.0 },
        { 192.0, std::nullopt, 2.0 },
        { 144.0, std::nullopt, 1.5 },
        { 120.0, std::nullopt, 1.25 },
        { 100.0, std::nullopt, 1.0 }, // close to 96: pictures stay 1:1
        { 288.0, std::nullopt, 3.0 },
        { 192.0, 1.0, 2.0 }, // Xft.dpi first
        { 96.0, 2.0, 1.0 },
        { std::nullopt, 2.0, 2.0 }, // GNOME's when no Xft.dpi is set
        { std::nullopt, 3.0, 3.0 },
        { 1000.0, std::nullopt, 4.0 }, // limited
        { 30.0, std::nullopt, 0.75 },
    };

    // In a failure message, -1 stands for a value that was not set.
    for (const auto& c : cases)
        EXPECT_EQ (desktopScaleFrom (c.xftDpi, c.gnome), c.scale)
            << c.xftDpi.value_or (-1.0) << " dpi, GNOME " << c.gnome.value_or (-1.0);
}
