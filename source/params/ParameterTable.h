#pragma once

#include "params/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace zerval
{
enum class ParameterKind
{
    skewedFloat, // continuous, skewed so that `centre` sits at mid-travel
    plainFloat, // linear, step 0.01
    integer
};

struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float centre; // skewed floats only
    float defaultValue; // as declared; may lie outside the range (see effectiveDefault)
    text::Style textStyle; // how hosts show the value and read a typed one
};

inline constexpr int numParameters = 24;

/** Every parameter in host order (index 0 … 22). */
const std::array<ParameterInfo, numParameters>& parameterTable();

/** The table entry for an ID, or nullptr. */
const ParameterInfo* findParameter (const juce::String& id);

/** The range a parameter is built with. */
juce::NormalisableRange<float> makeRange (const ParameterInfo& info);

/** The default the parameter really starts at (declared defaults below the range clamp to it). */
float effectiveDefault (const ParameterInfo& info);

/** All 24 parameters, in table order. */
std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters();
} // namespace zerval
