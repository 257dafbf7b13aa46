#pragma once

#include <juce_core/juce_core.h>

namespace zerval::ui
{
inline constexpr int numKnobs = 14;
inline constexpr int numSwitches = 8;

/** "Knob1" … "Knob14": the component ID of knob number 1 … 14. */
juce::String knobId (int number);

/** "Button1" … "Button8": the component ID of switch number 1 … 8. */
juce::String switchId (int number);

/** 1 … 14 for a knob ID matched exactly ("Knob01" or "knob1" are not knob IDs), else 0. */
int knobNumberFromId (const juce::String& componentId) noexcept;

/** 1 … 8 for a switch ID matched exactly, else 0. */
int switchNumberFromId (const juce::String& componentId) noexcept;
} // namespace zerval::ui
