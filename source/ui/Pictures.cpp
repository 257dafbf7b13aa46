#include "ui/Pictures.h"

#include "BinaryData.h"
#include "BinaryData2x.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace zerval::pictures
{
namespace
{
    using Resource = std::pair<const char*, int>;

    const std::array<Resource, 14> knobResources { {
        { BinaryData::zervalknob1_png, BinaryData::zervalknob1_pngSize },
        { BinaryData::zervalknob2_png, BinaryData::zervalknob2_pngSize },
        { BinaryData::zervalknob3_png, BinaryData::zervalknob3_pngSize },
        { BinaryData::zervalknob4_png, BinaryData::zervalknob4_pngSize },
        { BinaryData::zervalknob5_png, BinaryData::zervalknob5_pngSize },
        { BinaryData::zervalknob6_png, BinaryData::zervalknob6_pngSize },
        { BinaryData::zervalknob7_png, BinaryData::zervalknob7_pngSize },
        { BinaryData::zervalknob8_png, BinaryData::zervalknob8_pngSize },
        { BinaryData::zervalknob9_png, BinaryData::zervalknob9_pngSize },
        { BinaryData::zervalknob10_png, BinaryData::zervalknob10_pngSize },
        { BinaryData::zervalknob11_png, BinaryData::zervalknob11_pngSize },
        { BinaryData::zervalknob12_png, BinaryData::zervalknob12_pngSize },
        { BinaryData::zervalknob13_png, BinaryData::zervalknob13_pngSize },
        { BinaryData::zervalknob14_png, BinaryData::zervalknob14_pngSize },
    } };

    const std::array<Resource, 8> switchResources { {
        { BinaryData::zervalbutton1_png, BinaryData::zervalbutton1_pngSize },
        { BinaryData::zervalbutton2_png, BinaryData::zervalbutton2_pngSize },
        { BinaryData::zervalbutton3_png, BinaryData::zervalbutton3_pngSize },
        { BinaryData::zervalbutton4_png, BinaryData::zervalbutton4_pngSize },
        { BinaryData::zervalbutton5_png, BinaryData::zervalbutton5_pngSize },
        { BinaryData::zervalbutton6_png, BinaryData::zervalbutton6_pngSize },
        { BinaryData::zervalbutton7_png, BinaryData::zervalbutton7_pngSize },
        { BinaryData::zervalbutton8_png, BinaryData::zervalbutton8_pngSize },
    } };

    const std::array<Resource, 14> knobResources2x { {
        { BinaryData2x::zervalknob1_png, BinaryData2x::zervalknob1_pngSize },
        { BinaryData2x::zervalknob2_png, BinaryData2x::zervalknob2_pngSize },
        { BinaryData2x::zervalknob3_png, BinaryData2x::zervalknob3_pngSize },
        { BinaryData2x::zervalknob4_png, BinaryData2x::zervalknob4_pngSize },
        { BinaryData2x::zervalknob5_png, BinaryData2x::zervalknob5_pngSize },
        { BinaryData2x::zervalknob6_png, BinaryData2x::zervalknob6_pngSize },
        { BinaryData2x::zervalknob7_png, BinaryData2x::zervalknob7_pngSize },
        { BinaryData2x::zervalknob8_png, BinaryData2x::zervalknob8_pngSize },
        { BinaryData2x::zervalknob9_png, BinaryData2x::zervalknob9_pngSize },
        { BinaryData2x::zervalknob10_png, BinaryData2x::zervalknob10_pngSize },
        { BinaryData2x::zervalknob11_png, BinaryData2x::zervalknob11_pngSize },
        { BinaryData2x::zervalknob12_png, BinaryData2x::zervalknob12_pngSize },
        { BinaryData2x::zervalknob13_png, BinaryData2x::zervalknob13_pngSize },
        { BinaryData2x::zervalknob14_png, BinaryData2x::zervalknob14_pngSize },
    } };

    const std::array<Resource, 8> switchResources2x { {
        { BinaryData2x::zervalbutton1_png, BinaryData2x::zervalbutton1_pngSize },
        { BinaryData2x::zervalbutton2_png, BinaryData2x::zervalbutton2_pngSize },
        { BinaryData2x::zervalbutton3_png, BinaryData2x::zervalbutton3_pngSize },
        { BinaryData2x::zervalbutton4_png, BinaryData2x::zervalbutton4_pngSize },
        { BinaryData2x::zervalbutton5_png, BinaryData2x::zervalbutton5_pngSize },
        { BinaryData2x::zervalbutton6_png, BinaryData2x::zervalbutton6_pngSize },
        { BinaryData2x::zervalbutton7_png, BinaryData2x::zervalbutton7_pngSize },
        { BinaryData2x::zervalbutton8_png, BinaryData2x::zervalbutton8_pngSize },
    } };

    juce::Image decode (const Resource& resource)
    {
        return juce::ImageCache::getFromMemory (resource.first, resource.second);
    }

    template <size_t N>
    juce::Image decode (const std::array<Resource, N>& resources, int number)
    {
        if (number < 1 || number > (int) N)
            return {};

        return decode (resources[(size_t) number - 1]);
    }

    juce::Image pick (Set set, const Resource& standard, const Resource& doubled)
    {
        return decode (set == Set::doubled ? doubled : standard);
    }
} // namespace

juce::Image background (Set set)
{
    return pick (set, { BinaryData::zervalbg_png, BinaryData::zervalbg_pngSize },
        { BinaryData2x::zervalbg_png, BinaryData2x::zervalbg_pngSize });
}

juce::Image knobStrip (int number, Set set)
{
    return decode (set == Set::doubled ? knobResources2x : knobResources, number);
}

juce::Image switchPicture (int number, Set set)
{
    return decode (set == Set::doubled ? switchResources2x : switchResources, number);
}

juce::Image meterStrip (Set set)
{
    return pick (set, { BinaryData::zervalmeter_png, BinaryData::zervalmeter_pngSize },
        { BinaryData2x::zervalmeter_png, BinaryData2x::zervalmeter_pngSize });
}

juce::Image logo (Set set)
{
    return pick (set, { BinaryData::qx_png, BinaryData::qx_pngSize },
        { BinaryData2x::qx_png, BinaryData2x::qx_pngSize });
}

juce::Image headerArtwork (Set set)
{
    return pick (set, { BinaryData::menupresets_png, BinaryData::menupresets_pngSize },
        { BinaryData2x::menupresets_png, BinaryData2x::menupresets_pngSize });
}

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

    addIfNotCached ({ BinaryData::zervalmeter_png, BinaryData::zervalmeter_pngSize });
    addIfNotCached ({ BinaryData::zervalbg_png, BinaryData::zervalbg_pngSize });

    for (const auto& r : knobResources)
        addIfNotCached (r);

    for (const auto& r : switchResources)
        addIfNotCached (r);

    addIfNotCached ({ BinaryData::qx_png, BinaryData::qx_pngSize });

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
