/*
 * Checks a typed value against a parameter's row and writes numbers for messages. checkValueText()
 * tests for a number, then the range, then wholeness, so the first failure is the one reported,
 * and result is written only when all three pass.
 */
#include "params/ValueCheck.h"

#include <charconv>
#include <cmath>

namespace zerval
{
namespace
{
    bool parseNumber (const juce::String& text, double& value)
    {
        const auto trimmed = text.trim();
        const auto* first = trimmed.toRawUTF8();
        const auto* last = first + trimmed.getNumBytesAsUTF8();

        // from_chars takes no plus sign; one before the digits is harmless.
        if (first != last && *first == '+')
        {
            ++first;

            // With the plus skipped, from_chars would read "+-5" as -5, so a second sign is
            // refused.
            if (first != last && (*first == '+' || *first == '-'))
                return false;
        }

        const auto [end, error] = std::from_chars (first, last, value);
        // end == last refuses trailing text such as "12 Hz".
        return error == std::errc() && end == last && std::isfinite (value);
    }
} // namespace

ValueProblem checkValueText (const ParameterInfo& info, const juce::String& text, float& result)
{
    double value = 0.0;

    if (! parseNumber (text, value))
        return ValueProblem::notANumber;

    // Compared as doubles, before narrowing: 22000.0001 would round to 22000 as a float and pass.
    if (value < (double) info.minimum || value > (double) info.maximum)
        return ValueProblem::outOfRange;

    if (info.kind == ParameterKind::integer && value != std::floor (value))
        return ValueProblem::notWhole;

    result = (float) value;
    return ValueProblem::none;
}

juce::String formatNumber (float value)
{
    return value == std::round (value) ? juce::String ((juce::int64) value) : juce::String (value);
}

juce::String rangeText (const ParameterInfo& info)
{
    return formatNumber (info.minimum) + " to " + formatNumber (info.maximum);
}
} // namespace zerval
