#include "ui/Pictures.h"

#include "BinaryData.h"
#include "BinaryData2x.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace zerval::pictures
{
namespace
{
    using Resource = std::pair<const char*, int>;

    constexpr int numKnobStrips = 14, numSwitchPictures = 8;

    /** An embedded picture by its resource name (its file name with '.' as '_'), from either set. */
    Resource resource (const juce::String& name, Set set = Set::standard)
    {
        int size = 0;
        const auto* data = set == Set::doubled ? BinaryData2x::getNamedResource (name.toRawUTF8(), size)
                                               : BinaryData::getNamedResource (name.toRawUTF8(), size);
        return { data, size };
    }

    juce::String numberedName (const char* stem, int number) { return stem + juce::String (number) + "_png"; }

    juce::Image decode (const Resource& resource)
    {
        if (resource.first == nullptr)
            return {};

        return juce::ImageCache::getFromMemory (resource.first, resource.second);
    }

    juce::Image numbered (const char* stem, int number, int count, Set set)
    {
        if (number < 1 || number > count)
            return {};

        return decode (resource (numberedName (stem, number), set));
    }
} // namespace

juce::Image background (Set set) { return decode (resource ("zervalbg_png", set)); }

juce::Image knobStrip (int number, Set set) { return numbered ("zervalknob", number, numKnobStrips, set); }

juce::Image switchPicture (int number, Set set)
{
    return numbered ("zervalbutton", number, numSwitchPictures, set);
}

juce::Image meterStrip (Set set) { return decode (resource ("zervalmeter_png", set)); }

juce::Image logo (Set set) { return decode (resource ("qx_png", set)); }

juce::Image headerArtwork (Set set) { return decode (resource ("menupresets_png", set)); }

bool wantsDoubledSet (const juce::Graphics& g, float pictureScale)
{
    // A little above 1, so that rounding in a scale of exactly 1 never switches sets.
    return g.getInternalContext().getPhysicalPixelScaleFactor() * pictureScale > 1.001f;
}

void drawPicture (juce::Graphics& g, const juce::Image& picture, Set set, juce::Rectangle<int> destination,
    juce::Rectangle<int> standardSource)
{
    const auto source = set == Set::doubled ? standardSource * 2 : standardSource;
    g.drawImage (picture, destination.getX(), destination.getY(), destination.getWidth(),
        destination.getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

void decodeAll()
{
    // Pictures leave the cache at its first purge after the last editor lets go of them, so the
    // cache's timer stops soon after an editor closes. A host that unloads the plug-in later then
    // never deletes a running timer off the message thread while JUCE shuts down.
    juce::ImageCache::setCacheTimeout (0);

    std::vector<Resource> pending;

    auto addIfNotCached = [&pending] (const Resource& resource)
    {
        // The image cache keys pictures from memory by their data address.
        if (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) resource.first)
                .isNull())
            pending.push_back (resource);
    };

    for (const auto* name : { "zervalmeter_png", "zervalbg_png", "qx_png" })
        addIfNotCached (resource (name));

    for (int n = 1; n <= numKnobStrips; ++n)
        addIfNotCached (resource (numberedName ("zervalknob", n)));

    for (int n = 1; n <= numSwitchPictures; ++n)
        addIfNotCached (resource (numberedName ("zervalbutton", n)));

    // Largest first, so that no thread is left with a big picture at the end.
    std::sort (pending.begin(), pending.end(),
        [] (const Resource& a, const Resource& b) { return a.second > b.second; });

    std::atomic<size_t> next { 0 };
    auto work = [&pending, &next]
    {
        for (size_t i = next++; i < pending.size(); i = next++)
            juce::ImageCache::getFromMemory (pending[i].first, pending[i].second);
    };

    const auto numThreads =
        std::min ((size_t) juce::jlimit (1u, 8u, std::thread::hardware_concurrency()), pending.size());
    std::vector<std::thread> helpers;

    for (size_t t = 1; t < numThreads; ++t)
        helpers.emplace_back (work);

    work();

    for (auto& helper : helpers)
        helper.join();
}
} // namespace zerval::pictures
