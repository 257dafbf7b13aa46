/*
 * Converts between values in a parameter's own units and the text a host displays. format() and
 * parse() pick a helper by Style; the parsing helpers trim, drop a unit if there is one and leave
 * the digits to number(), while modes and oversampling choices are matched against the same name
 * lists that format() reads. Parsing accepts more than formatting writes, such as "2k" or a bare
 * number, and checks no parameter range.
 */
#include "params/ParameterText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zerval::text
{
namespace
{
    juce::String signedFixed (float value, int decimals)
    {
        const float scale = std::pow (10.0f, (float) decimals);
        const float rounded = std::round (value * scale) / scale;

        // Rounding comes first so that small values lose their sign: -0.04 at one decimal rounds
        // to negative zero, which equals 0.0f, and the literal prints "0.0" instead of "-0.0".
        if (rounded == 0.0f)
            return juce::String (0.0f, decimals);

        // Only the plus is added by hand; a negative number brings its own minus.
        return (rounded > 0.0f ? "+" : "") + juce::String (rounded, decimals);
    }

    juce::String hertzText (float hz)
    {
        // The unit follows the rounded value: 999.6 counts as 1000 and reads "1.00 kHz", not "1000
        // Hz".
        if (std::round (hz) < 1000.0f)
            return juce::String (juce::roundToInt (hz)) + " Hz";

        // Three significant digits; 9.996 kHz rounds up into the next decade.
        const float khz = hz / 1000.0f;
        const int decimals = std::round (khz * 100.0f) / 100.0f < 10.0f ? 2 : 1;
        return juce::String (khz, decimals) + " kHz";
    }

    /** A whole text that is one number, after a typographic minus is made plain. */
    std::optional<float> number (juce::String text)
    {
        text = text.replace (juce::CharPointer_UTF8 ("\xe2\x88\x92"), "-").trim();

        if (text.isEmpty())
            return std::nullopt;

        // start and end point into the buffer of text, so text must stay unchanged until the
        // checks below are done.
        const auto* start = text.toRawUTF8();
        char* end = nullptr;
        const double value = std::strtod (start, &end);

        // strtod stops at the first character it cannot use, so a remainder such as the "x" in
        // "12x" is refused here. It also reads "inf" and "nan", which isfinite turns away.
        if (end == start || *end != 0 || ! std::isfinite (value))
            return std::nullopt;

        return (float) value;
    }

    /** The text without a trailing unit (any case); false if it does not end with it. */
    bool dropSuffix (juce::String& text, const char* unit)
    {
        if (! text.endsWithIgnoreCase (unit))
            return false;

        // Counting bytes as characters works because the units passed in are plain ASCII.
        text = text.dropLastCharacters ((int) std::strlen (unit)).trimEnd();
        return true;
    }

    std::optional<float> parseHertz (juce::String text)
    {
        text = text.trim();
        float scale = 1.0f;

        // "khz" must be tried before "hz", which would leave "1.2k" of "1.2khz". "1.2 kHz" gives
        // 1.2 * 1000 = 1200; without a unit the number is taken as hertz.
        if (dropSuffix (text, "khz") || dropSuffix (text, "k"))
            scale = 1000.0f;
        else
            dropSuffix (text, "hz");

        if (auto value = number (text))
            return *value * scale;

        return std::nullopt;
    }

    std::optional<float> parseDecibels (juce::String text)
    {
        text = text.trim();
        // The unit is optional, so the answer is ignored: "+3.5 dB" and "3.5" both give 3.5.
        dropSuffix (text, "db");
        return number (text);
    }

    std::optional<float> parseOnOff (const juce::String& text)
    {
        const auto word = text.trim().toLowerCase();

        // Whole words only: "1.0" or "0.5" gives no value.
        if (word == "on" || word == "1" || word == "true")
            return 1.0f;

        if (word == "off" || word == "0" || word == "false")
            return 0.0f;

        return std::nullopt;
    }

    /** A choice's name or its number. */
    std::optional<float> parseChoice (const juce::StringArray& names, const juce::String& text)
    {
        const auto word = text.trim();

        // Names and numbers can look alike: for oversampling, "2x" is the name at index 1, while
        // "2" is the index of "4x".
        for (int i = 0; i < names.size(); ++i)
            if (word.equalsIgnoreCase (names[i]) || word == juce::String (i))
                return (float) i;

        return std::nullopt;
    }
} // namespace

const juce::StringArray& modeNames()
{
    static const juce::StringArray names { "Classic", "Digital", "Console" };
    return names;
}

const juce::StringArray& oversamplingNames()
{
    static const juce::StringArray names { "Off", "2x", "4x" };
    return names;
}

juce::String format (Style style, float value)
{
    switch (style)
    {
        case Style::hertz: return hertzText (value);
        case Style::decibels: return signedFixed (value, 1) + " dB";
        case Style::factor: return signedFixed (value, 2);
        case Style::onOff: return value >= 0.5f ? "On" : "Off";
        // The limit of 2 is the last index of the list, so a longer list needs a higher limit
        // here.
        case Style::mode: return modeNames()[juce::jlimit (0, 2, juce::roundToInt (value))];
        case Style::oversampling: return oversamplingNames()[juce::jlimit (0, 2, juce::roundToInt (value))];
    }

    return {};
}

std::optional<float> parse (Style style, const juce::String& text)
{
    switch (style)
    {
        case Style::hertz: return parseHertz (text);
        case Style::decibels: return parseDecibels (text);
        case Style::factor: return number (text);
        case Style::onOff: return parseOnOff (text);
        case Style::mode: return parseChoice (modeNames(), text);
        case Style::oversampling: return parseChoice (oversamplingNames(), text);
    }

    return std::nullopt;
}
} // namespace zerval::text
