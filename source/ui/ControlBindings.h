#pragma once

#include "params/ParameterIds.h"
#include "ui/ControlIds.h"

#include <array>

/** Which parameter each panel control is attached to, and which section switch enables each knob. */
namespace zerval::ui
{
enum class EnabledBy
{
    always,
    filterSection, // the "FLTR" switch
    eqSection // the "EQ" switch
};

struct KnobBinding
{
    const char* parameterId;
    EnabledBy enabledBy;
};

/** Knob 1 … 14 in attachment order. */
inline constexpr std::array<KnobBinding, numKnobs> knobBindings { {
    { ids::lowPassFreq, EnabledBy::filterSection },
    { ids::lowShelfFreq, EnabledBy::eqSection },
    { ids::band1Freq, EnabledBy::eqSection },
    { ids::band2Freq, EnabledBy::eqSection },
    { ids::band3Freq, EnabledBy::eqSection },
    { ids::highShelfFreq, EnabledBy::eqSection },
    { ids::highPassFreq, EnabledBy::filterSection },
    { ids::lowShelfGain, EnabledBy::eqSection },
    { ids::band1Gain, EnabledBy::eqSection },
    { ids::masterGain, EnabledBy::always },
    { ids::scaleGain, EnabledBy::always },
    { ids::band2Gain, EnabledBy::eqSection },
    { ids::band3Gain, EnabledBy::eqSection },
    { ids::highShelfGain, EnabledBy::eqSection },
} };

/** Switch 1 … 8 in attachment order; switches are never disabled. */
inline constexpr std::array<const char*, numSwitches> switchBindings { {
    ids::filterQ,
    ids::lowShelfQ,
    ids::band1Q,
    ids::filterSection,
    ids::eqSection,
    ids::band2Q,
    ids::band3Q,
    ids::highShelfQ,
} };
} // namespace zerval::ui
