#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The text hosts show for a parameter value and read back when a user types one in. Values are in
    the parameter's own units; a text that cannot be read gives no value. */
namespace zerval::text
{
enum class Style
{
    hertz, // "350 Hz", "1.20 kHz", "12.0 kHz"
    decibels, // "-4.0 dB", "0.0 dB", "+3.5 dB"
    factor, // "-1.25", "0.00", "+0.50"
    onOff, // "Off", "On"
    mode, // "Classic", "Digital", "Console"
    oversampling // "Off", "2x", "4x"
};

juce::String format (Style style, float value);

std::optional<float> parse (Style style, const juce::String& text);

/** The mode names in value order (0, 1, 2). */
const juce::StringArray& modeNames();

/** The oversampling choices in value order (0, 1, 2). */
const juce::StringArray& oversamplingNames();
} // namespace zerval::text
