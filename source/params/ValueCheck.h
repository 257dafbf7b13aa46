#pragma once

#include "params/ParameterTable.h"

namespace zerval
{
enum class ValueProblem
{
    none,
    notANumber,
    outOfRange,
    notWhole
};

/** Reads a parameter value written in its own units: a finite decimal number (surrounding
    white space allowed), within the parameter's range, a whole number for switches and the
    mode. The same rule serves the command line and stored states. On success result holds
    the value. The reading does not depend on the C locale. */
ValueProblem checkValueText (const ParameterInfo& info, const juce::String& text, float& result);

/** "650 to 22000": the range as messages quote it. */
juce::String rangeText (const ParameterInfo& info);

/** A number as messages quote it: whole numbers without a fraction. */
juce::String formatNumber (float value);
} // namespace zerval
