#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zerval::test
{
/** Dispatches messages (Value notifications, timers, repaints, window events) for a while.
        JUCE's own dispatch loop can run only once per process, so tests pump through this. */
void pumpMessages (int milliseconds);

/** Pumps until the condition holds or the time-out passes; returns the condition's last result. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

/** Points XDG_CONFIG_HOME at a fresh temporary folder for its lifetime, so editors read and
        write their settings file there. */
class ScopedConfigFolder
{
public:
    ScopedConfigFolder();
    ~ScopedConfigFolder();

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    juce::String previous;
    bool hadPrevious = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedConfigFolder)
};

/** The component and its children painted into an ARGB image at the component's size. */
juce::Image renderComponent (juce::Component& component);

/** Frame `frame` of a vertical strip of `numFrames` frames, as a copy. */
juce::Image frameOf (const juce::Image& strip, int frame, int numFrames);

/** A region of an image as an ARGB copy. */
juce::Image regionOf (const juce::Image& image, juce::Rectangle<int> area);

struct PixelComparison
{
    int compared = 0; // pixels of `expected` that were looked at
    int mismatched = 0; // of those, pixels with a channel off by more than the tolerance
    int worst = 0; // largest channel difference seen
};

/** Compares `expected` with `actual` at `topLeft`, channel by channel (unpremultiplied ARGB),
        over the pixels of `expected` whose alpha is at least `minAlpha`. */
PixelComparison comparePixels (const juce::Image& actual, juce::Point<int> topLeft,
    const juce::Image& expected, int tolerance, int minAlpha = 255);

/** Mean absolute channel difference (R, G, B, A) of two equally sized areas. */
double meanDifference (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b,
    juce::Rectangle<int> areaB);

/** Halves an image with a 2 × 2 box filter. */
juce::Image halve (const juce::Image& image);

/** Largest of red, green and blue (unpremultiplied) over the pixels of an area whose alpha is
        at least `minAlpha`; faint anti-aliased edges would unpremultiply to noise. */
int brightestChannel (const juce::Image& image, juce::Rectangle<int> area, int minAlpha = 0);

/** The colour of text drawn in an area: "white", "grey" (JUCE's 0xff808080), "none" or "other". */
juce::String textColourIn (const juce::Image& image, juce::Rectangle<int> area);
/** Mean absolute luminance step between neighbouring pixels: how crisp the edges of an area are. */
double edgeSharpness (const juce::Image& image, juce::Rectangle<int> area);
} // namespace zerval::test
