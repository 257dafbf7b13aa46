#pragma once

#include "params/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The parameter classes hosts see. They store and report values exactly as JUCE's float and
    integer parameters do (so states and presets keep their bytes); they add readable text with
    units, text entry, and, for the integers, steps that hosts draw as switches and menus. */
namespace zerval
{
class FloatParameter : public juce::AudioParameterFloat
{
public:
    FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
        juce::NormalisableRange<float> valueRange, float defaultFloat, text::Style textStyle);

    juce::String getText (float normalisedValue, int maximumLength) const override;

    /** A text that cannot be read leaves the value where it is. */
    float getValueForText (const juce::String& text) const override;

private:
    const text::Style style;
};

/** A switch (0 or 1, boolean for hosts) or a mode (0 to 2, one step per mode). */
class DiscreteParameter : public juce::AudioParameterInt
{
public:
    DiscreteParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, int minimum,
        int maximum, int defaultInt, text::Style textStyle);

    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return style == text::Style::onOff; }

    juce::String getText (float normalisedValue, int maximumLength) const override;

    /** A text that cannot be read leaves the value where it is. */
    float getValueForText (const juce::String& text) const override;

private:
    const text::Style style;
};
} // namespace zerval
