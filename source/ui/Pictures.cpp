#include "ui/Pictures.h"

#include "BinaryData.h"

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

    template <size_t N>
    juce::Image decode (const std::array<Resource, N>& resources, int number)
    {
        if (number < 1 || number > (int) N)
            return {};

        const auto& resource = resources[(size_t) number - 1];
        return juce::ImageCache::getFromMemory (resource.first, resource.second);
    }
} // namespace

juce::Image background()
{
    return juce::ImageCache::getFromMemory (BinaryData::zervalbg_png, BinaryData::zervalbg_pngSize);
}

juce::Image knobStrip (int number) { return decode (knobResources, number); }

juce::Image switchPicture (int number) { return decode (switchResources, number); }

juce::Image meterStrip()
{
    return juce::ImageCache::getFromMemory (BinaryData::zervalmeter_png, BinaryData::zervalmeter_pngSize);
}

juce::Image logo() { return juce::ImageCache::getFromMemory (BinaryData::qx_png, BinaryData::qx_pngSize); }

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
