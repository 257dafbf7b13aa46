/*
 * Finds the desktop's scale in separate steps: readXResources and readGnomeScaling fetch raw text,
 * two parsers turn it into optional numbers, and desktopScaleFrom picks one, rounds it and limits
 * it. desktopScale runs this chain once and keeps the result, starting gsettings only if X gave no
 * usable dpi. Platforms other than Linux and BSD get 1.
 */
#include "ui/DesktopScale.h"

#include <cmath>

#if JUCE_LINUX || JUCE_BSD
#include <X11/Xlib.h>
#endif

namespace zerval::ui
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
    juce::String readXResources()
    {
        // A connection of our own: JUCE keeps its display to itself, and the resources are a
        // property of the root window that every client may read.
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        juce::String resources;

        if (const char* text = XResourceManagerString (display))
            resources = juce::String::fromUTF8 (text);

        // The resource text belongs to the connection, so it must be copied before this call frees
        // it.
        XCloseDisplay (display);
        return resources;
    }

    juce::String readGnomeScaling()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

        for (const auto& dir : juce::StringArray::fromTokens (path, ":", {}))
        {
            // A relative or empty PATH entry becomes an empty File, which fails the test below, so
            // gsettings is not looked up relative to the working directory.
            const auto gsettings =
                juce::File::isAbsolutePath (dir) ? juce::File (dir).getChildFile ("gsettings") : juce::File();

            if (! gsettings.existsAsFile())
                continue;

            juce::ChildProcess process;

            if (process.start (juce::StringArray { gsettings.getFullPathName(), "get",
                                   "org.gnome.desktop.interface", "scaling-factor" },
                    juce::ChildProcess::wantStdOut)
                && process.waitForProcessToFinish (500) && process.getExitCode() == 0)
                return process.readAllProcessOutput();

            // Only the first gsettings found is tried: if it cannot start, takes longer than 500
            // ms or exits with an error, the answer is empty text.
            return {};
        }

        return {};
    }
#endif
} // namespace

std::optional<double> xftDpiFromResources (const juce::String& resources)
{
    for (const auto& line : juce::StringArray::fromLines (resources))
    {
        const auto trimmed = line.trim();

        if (! trimmed.startsWith ("Xft.dpi"))
            continue;

        const auto rest = trimmed.substring (7).trimStart();

        if (! rest.startsWithChar (':'))
            continue;

        const auto valueText = rest.substring (1).trim();

        // A malformed value ends the search even if a later line holds a good one; signs and
        // exponents are refused too.
        if (! valueText.containsOnly ("0123456789.") || valueText.isEmpty())
            return std::nullopt;

        const double dpi = valueText.getDoubleValue();
        return dpi > 0.0 && std::isfinite (dpi) ? std::optional<double> (dpi) : std::nullopt;
    }

    return std::nullopt;
}

std::optional<double> gnomeScaleFromGsettings (const juce::String& output)
{
    // The number is taken from the last token, so "uint32 2" and a bare "2" both give 2.
    const auto tokens = juce::StringArray::fromTokens (output.trim(), true);

    if (tokens.isEmpty() || ! tokens[tokens.size() - 1].containsOnly ("0123456789"))
        return std::nullopt;

    const int factor = tokens[tokens.size() - 1].getIntValue();
    return factor > 0 ? std::optional<double> ((double) factor) : std::nullopt;
}

double desktopScaleFrom (std::optional<double> xftDpi, std::optional<double> gnomeScale)
{
    double scale = 1.0;

    if (xftDpi.has_value())
        scale = *xftDpi / referenceDpi;
    else if (gnomeScale.has_value())
        scale = *gnomeScale;

    // Rounds to quarters before limiting: 120 dpi gives 1.25, 100 dpi gives about 1.04 and so 1,
    // and 500 dpi gives 5.25, held at 4.
    return juce::jlimit (smallestDesktopScale, largestDesktopScale, std::round (scale * 4.0) / 4.0);
}

double desktopScale()
{
#if JUCE_LINUX || JUCE_BSD
    static const double scale = []
    {
        const auto xftDpi = xftDpiFromResources (readXResources());
        return desktopScaleFrom (xftDpi,
            xftDpi.has_value() ? std::nullopt : gnomeScaleFromGsettings (readGnomeScaling()));
    }();
    return scale;
#else
    return 1.0;
#endif
}
} // namespace zerval::ui
