/*
 * Converts between 1-based control numbers and component IDs. Number to ID builds the string
 * afresh, while ID to number searches a table built from the same prefix, so a prefix changed in
 * one place must change in the other.
 */
#include "ui/ControlIds.h"

#include <array>

namespace zerval::ui
{
namespace
{
    template <size_t N>
    std::array<juce::String, N> makeIds (const char* prefix)
    {
        std::array<juce::String, N> ids;

        for (size_t i = 0; i < N; ++i)
            ids[i] = prefix + juce::String (i + 1);

        return ids;
    }

    const std::array<juce::String, numKnobs>& knobIds()
    {
        // Built on the first call and kept, so later lookups create no strings.
        static const auto ids = makeIds<numKnobs> ("Knob");
        return ids;
    }

    const std::array<juce::String, numSwitches>& switchIds()
    {
        static const auto ids = makeIds<numSwitches> ("Button");
        return ids;
    }

    template <size_t N>
    int numberFromId (const std::array<juce::String, N>& ids, const juce::String& componentId) noexcept
    {
        // Index 0 holds number 1: a match at index 4 returns 5, which leaves 0 free to mean no
        // match.
        for (size_t i = 0; i < N; ++i)
            if (componentId == ids[i])
                return (int) i + 1;

        return 0;
    }
} // namespace

juce::String knobId (int number)
{
    jassert (number >= 1 && number <= numKnobs);
    return "Knob" + juce::String (number);
}

juce::String switchId (int number)
{
    jassert (number >= 1 && number <= numSwitches);
    return "Button" + juce::String (number);
}

int knobNumberFromId (const juce::String& componentId) noexcept
{
    return numberFromId (knobIds(), componentId);
}

int switchNumberFromId (const juce::String& componentId) noexcept
{
    return numberFromId (switchIds(), componentId);
}
} // namespace zerval::ui
