/*
 * Connects JUCE's parameter text calls to text::format and text::parse. JUCE passes normalised
 * values from 0 to 1, so getText converts to the parameter's own units before formatting, and
 * getValueForText converts back after parsing.
 */
#include "params/HostParameters.h"

namespace zerval
{
namespace
{
    // JUCE's classes keep getValue private; the base class's public virtual reaches it.
    float currentValue (const juce::AudioProcessorParameter& p) { return p.getValue(); }

    juce::String limited (const juce::String& text, int maximumLength)
    {
        // Zero or a negative length means no limit; a length of 3 cuts "350 Hz" to "350".
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }
} // namespace

FloatParameter::FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
    juce::NormalisableRange<float> valueRange, float defaultFloat, text::Style textStyle)
    : juce::AudioParameterFloat (parameterId, parameterName, valueRange, defaultFloat)
    , style (textStyle)
{
}

juce::String FloatParameter::getText (float normalisedValue, int maximumLength) const
{
    return limited (text::format (style, convertFrom0to1 (normalisedValue)), maximumLength);
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    // convertTo0to1 snaps to the range first, so "30 dB" typed for a gain of -12 to 12 gives 1.0.
    if (const auto typed = text::parse (style, text))
        return convertTo0to1 (*typed);

    // Already normalised, so it must not be converted again.
    return currentValue (*this);
}

DiscreteParameter::DiscreteParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
    int minimum, int maximum, int defaultInt, text::Style textStyle)
    : juce::AudioParameterInt (parameterId, parameterName, minimum, maximum, defaultInt)
    , style (textStyle)
{
}

juce::String DiscreteParameter::getText (float normalisedValue, int maximumLength) const
{
    // The value lands on a whole step: 0.3 of a 0 to 2 range is 0.6, which snaps to 1.
    return limited (text::format (style, convertFrom0to1 (normalisedValue)), maximumLength);
}

float DiscreteParameter::getValueForText (const juce::String& text) const
{
    if (const auto typed = text::parse (style, text))
        return convertTo0to1 (*typed);

    return currentValue (*this);
}
} // namespace zerval
