/*
 * Support for testing the editor's user interface: it runs the message queue, redirects the
 * settings folder, and paints components into images that can be cut, scaled and measured. Pumping
 * for a fixed time and pumping for a condition share one loop. Image checks read pixels through
 * BitmapData, mostly as unpremultiplied colours, while halving works on the stored premultiplied
 * values. The text colour check builds on the brightest channel found among nearly solid pixels.
 */
#include "helpers/UiTestHelpers.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace juce
{
// JUCE's per-platform message dispatch, declared here as JUCE's own plug-in wrappers do.
// MessageManager::runDispatchLoop never clears its quit flag, so only this can pump twice.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zerval::test
{
void pumpMessages (int milliseconds)
{
    // A condition that never holds makes the loop use up the whole time.
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // The condition is tested before anything is dispatched, so one that already holds returns
    // without handling a message.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();

        // With true the call returns at once when nothing is waiting; the short sleep then keeps
        // the loop from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

ScopedConfigFolder::ScopedConfigFolder()
{
    // The process id and a name not yet in use keep test programs that run side by side out of
    // each other's folders.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("zerval-ui-config-" + juce::String ((int) getpid()), "", false);
    folder.createDirectory();

    if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
    {
        // Copied before setenv below, which may invalidate the pointer from getenv. The flag tells
        // a variable that was unset from one that was empty.
        previous = old;
        hadPrevious = true;
    }

    setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedConfigFolder::~ScopedConfigFolder()
{
    // Putting back the earlier value lets scopes nest, as long as the inner one ends first.
    if (hadPrevious)
        setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    else
        unsetenv ("XDG_CONFIG_HOME");

    folder.deleteRecursively();
}

juce::Image renderComponent (juce::Component& component)
{
    // The image starts out cleared, so whatever the component leaves unpainted stays fully
    // transparent.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

juce::Image frameOf (const juce::Image& strip, int frame, int numFrames)
{
    // Whole-number division: a strip 100 high with 3 frames gives 33 rows each, frame 2 starts at
    // row 66, and row 99 is never used.
    const int height = strip.getHeight() / numFrames;
    return regionOf (strip, { 0, frame * height, strip.getWidth(), height });
}

juce::Image regionOf (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Image copy (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (copy);
    // Shifting the image by the negative corner brings pixel (10, 20) of an area starting there to
    // (0, 0). Parts of the area outside the image stay transparent.
    g.drawImageAt (image, -area.getX(), -area.getY());
    return copy;
}

PixelComparison comparePixels (const juce::Image& actual, juce::Point<int> topLeft,
    const juce::Image& expected, int tolerance, int minAlpha)
{
    PixelComparison result;
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < expected.getHeight(); ++y)
    {
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto want = e.getPixelColour (x, y);

            if (want.getAlpha() < minAlpha)
                continue;

            const int ax = topLeft.x + x, ay = topLeft.y + y;
            // Counted before the bounds check, so an expected pixel that falls outside `actual` is
            // both compared and mismatched, though it leaves `worst` alone. When no pixel reaches
            // `minAlpha` the result is all zeros, so a caller needs to look at `compared` as well.
            ++result.compared;

            if (ax < 0 || ay < 0 || ax >= actual.getWidth() || ay >= actual.getHeight())
            {
                ++result.mismatched;
                continue;
            }

            const auto got = a.getPixelColour (ax, ay);
            const int diff = juce::jmax (std::abs (got.getRed() - want.getRed()),
                std::abs (got.getGreen() - want.getGreen()), std::abs (got.getBlue() - want.getBlue()),
                std::abs (got.getAlpha() - want.getAlpha()));
            // Differences within the tolerance also raise `worst`: a red channel off by 3 sets it
            // to 3 even when the tolerance is 5 and nothing is mismatched.
            result.worst = juce::jmax (result.worst, diff);

            if (diff > tolerance)
                ++result.mismatched;
        }
    }

    return result;
}

double meanDifference (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b,
    juce::Rectangle<int> areaB)
{
    // The loops take their size from `areaA` alone and don't clip, so both areas must match in
    // size and lie inside their images.
    jassert (areaA.getWidth() == areaB.getWidth() && areaA.getHeight() == areaB.getHeight());
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;

    for (int y = 0; y < areaA.getHeight(); ++y)
    {
        for (int x = 0; x < areaA.getWidth(); ++x)
        {
            const auto ca = da.getPixelColour (areaA.getX() + x, areaA.getY() + y);
            const auto cb = db.getPixelColour (areaB.getX() + x, areaB.getY() + y);
            sum += std::abs (ca.getRed() - cb.getRed()) + std::abs (ca.getGreen() - cb.getGreen())
                   + std::abs (ca.getBlue() - cb.getBlue()) + std::abs (ca.getAlpha() - cb.getAlpha());
        }
    }

    // The sum covers four channels per pixel: two pixels with a single channel off by 8 give 8 /
    // (4 × 2) = 1. The lower bound of 1 makes an empty area return 0.
    return sum / (4.0 * juce::jmax (1, areaA.getWidth() * areaA.getHeight()));
}

juce::Image halve (const juce::Image& image)
{
    // An odd last column or row is dropped: an image 5 wide becomes 2 wide, and column 4 is never
    // read.
    juce::Image half (juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, true);
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (half, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < half.getHeight(); ++y)
    {
        for (int x = 0; x < half.getWidth(); ++x)
        {
            int sum[4] = {};

            for (int dy = 0; dy < 2; ++dy)
            {
                for (int dx = 0; dx < 2; ++dx)
                {
                    // Reads the stored premultiplied values, so the source must be an ARGB image.
                    // Averaging them this way keeps transparent pixels from adding colour to their
                    // neighbours.
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (
                        src.getPixelPointer (2 * x + dx, 2 * y + dy));
                    sum[0] += p->getAlpha();
                    sum[1] += p->getRed();
                    sum[2] += p->getGreen();
                    sum[3] += p->getBlue();
                }
            }

            auto* q = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y));
            // Adding 2 before dividing by 4 rounds to nearest: a sum of 7 gives 2, and four times
            // 255 still gives 255.
            q->setARGB ((juce::uint8) ((sum[0] + 2) / 4), (juce::uint8) ((sum[1] + 2) / 4),
                (juce::uint8) ((sum[2] + 2) / 4), (juce::uint8) ((sum[3] + 2) / 4));
        }
    }

    return half;
}

int brightestChannel (const juce::Image& image, juce::Rectangle<int> area, int minAlpha)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int brightest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);

            // Even with `minAlpha` 0, fully transparent pixels are left out.
            if (c.getAlpha() >= minAlpha && c.getAlpha() > 0)
                brightest = juce::jmax (brightest, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }
    }

    return brightest;
}

juce::String textColourIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Only pixels with alpha of at least 192 count, which leaves out thin glyph edges. A solid
    // background counts too, so it has to be darker than the text.
    const int brightest = brightestChannel (image, area, 192);

    // Zero means that no pixel was solid enough or that those that were are pure black.
    if (brightest == 0)
        return "none";

    if (brightest >= 250)
        return "white";

    if (std::abs (brightest - 128) <= 2)
        return "grey";

    return "other";
}
double edgeSharpness (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    auto luminance = [&data] (int x, int y)
    { return (double) data.getPixelColour (x, y).getPerceivedBrightness(); };
    double sum = 0.0;
    int count = 0;

    // Stops one short of the right and bottom edges so that both neighbours lie inside the area.
    // An area one pixel wide or high therefore has nothing to count and gives 0.
    for (int y = area.getY(); y < area.getBottom() - 1; ++y)
        for (int x = area.getX(); x < area.getRight() - 1; ++x)
        {
            sum += std::abs (luminance (x + 1, y) - luminance (x, y))
                   + std::abs (luminance (x, y + 1) - luminance (x, y));
            ++count;
        }

    // In a 3 × 3 area, 4 positions count. A black first column beside white ones gives two steps
    // of 1, so the result is 2 / 4 = 0.5.
    return count > 0 ? sum / count : 0.0;
}
} // namespace zerval::test
