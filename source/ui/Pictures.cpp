#include "ui/Pictures.h"

#include "BinaryData.h"

#include <array>
#include <utility>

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

    juce::Image logo()
    {
        return juce::ImageCache::getFromMemory (BinaryData::qx_png, BinaryData::qx_pngSize);
    }
} // namespace zerval::pictures
