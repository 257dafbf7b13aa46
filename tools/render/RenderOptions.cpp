/*
 * Turns command-line arguments into a RenderOptions value or a one-line error, and builds the help
 * and parameter texts. parseCommandLine walks the arguments once and hands each ID=VALUE to
 * parseSetting, which looks the ID up and lets checkValueText judge the value. The first mistake
 * ends the parse. Paths are only resolved against the working directory here; whether the files
 * can be used is left to the renderer.
 */
#include "RenderOptions.h"

#include "params/ParameterTable.h"
#include "params/ValueCheck.h"

namespace zerval::render
{
namespace
{
    // Accepts text only if strtod consumes all of it after trimming: "1e3" gives 1000, while "12x"
    // stops at the x and is refused. The isfinite test turns away "inf", "nan" and overflowing
    // input such as "1e999".
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return std::nullopt;

        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        const double value = std::strtod (start, &end);

        if (end == start || *end != 0 || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }
} // namespace

// Writes result only when every check has passed, so a caller must not use it after an error. The
// option name serves only the message for a missing equals sign.
juce::String parseSetting (const juce::String& text, std::pair<juce::String, float>& result,
    const juce::String& option)
{
    if (! text.containsChar ('='))
        return option + " expects ID=VALUE, got '" + text + "'";

    // The split is at the first equals sign: "a=b=c" gives the ID "a" and the value text "b=c",
    // which then goes to the value check.
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false);
    const auto* info = findParameter (id);

    if (info == nullptr)
        return "unknown parameter ID '" + id + "' (--list-params shows them)";

    float value = 0.0f;

    switch (checkValueText (*info, valueText, value))
    {
        case ValueProblem::none: break;
        case ValueProblem::notANumber: return "value '" + valueText + "' for " + id + " is not a number";
        case ValueProblem::outOfRange:
            return id + "=" + valueText.trim() + " is out of range (" + rangeText (*info) + ")";
        case ValueProblem::notWhole:
            return id + "=" + valueText.trim() + " must be a whole number from " + rangeText (*info);
    }

    result = { id, value };
    return {};
}

// Options may stand before, between or after the files, since other arguments are collected and
// counted at the end. A lone "-" counts as a file name. A repeated --set or --at adds an entry,
// while a repeated --preset or --block replaces the earlier one.
ParseResult parseCommandLine (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray files;

    auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message }; };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Advances the loop's own i, so the value is not read again as an argument. It takes
        // whatever follows, even with a leading dash: "--set --block" makes "--block" the value,
        // which fails for want of an equals sign.
        auto nextValue = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };

        if (arg == "-h" || arg == "--help")
            options.showHelp = true;
        else if (arg == "--list-params")
            options.listParameters = true;
        else if (arg == "--set")
        {
            const auto value = nextValue();
            if (! value)
                return fail ("--set needs ID=VALUE");

            std::pair<juce::String, float> setting;
            if (auto error = parseSetting (*value, setting); error.isNotEmpty())
                return fail (error);

            options.settings.push_back (setting);
        }
        else if (arg == "--at")
        {
            const auto time = nextValue();
            const auto change = nextValue();
            if (! time || ! change)
                return fail ("--at needs SECONDS ID=VALUE");

            const auto seconds = parseNumber (*time);
            if (! seconds || *seconds < 0.0)
                return fail ("time '" + *time + "' for --at is not a number of seconds from 0 up");

            // Far beyond any input, and small enough that the sample it falls on is a number.
            if (*seconds > maxAtSeconds)
                return fail ("time '" + *time + "' for --at is beyond "
                             + juce::String ((juce::int64) maxAtSeconds) + " seconds");

            std::pair<juce::String, float> setting;
            if (auto error = parseSetting (*change, setting, "--at"); error.isNotEmpty())
                return fail (error);

            options.automation.push_back ({ *seconds, setting.first, setting.second });
        }
        else if (arg == "--preset")
        {
            const auto value = nextValue();
            if (! value || value->isEmpty())
                return fail ("--preset needs a file");

            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (arg == "--block")
        {
            const auto value = nextValue();
            const auto number = value ? parseNumber (*value) : std::nullopt;

            // The range is tested before the cast to int, so the cast cannot overflow. "1e3"
            // passes as 1000; 512.5 fails because its floor is 512.
            if (! number || *number != std::floor (*number) || *number < 1 || *number > 65536)
                return fail ("--block needs a whole number of samples from 1 to 65536");

            options.blockSize = (int) *number;
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            return fail ("unknown option '" + arg + "' (--help lists the options)");
        else
            files.add (arg);
    }

    // Comes before the file count so that --help works without files. A bad argument elsewhere on
    // the line still gives an error, as the loop has finished by now.
    if (options.showHelp || options.listParameters)
        return { options, {} };

    if (files.size() != 2)
        return fail ("expected INPUT and OUTPUT files (--help shows the usage)");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.input = cwd.getChildFile (files[0]);
    options.output = cwd.getChildFile (files[1]);
    return { options, {} };
}

// The default block size and the rate limits are plain text here, so they need editing by hand
// when RenderOptions or the renderer changes.
juce::String usage()
{
    return "usage: zerval-render [options] INPUT OUTPUT\n"
           "Runs the Zerval equaliser over a WAV, AIFF or FLAC file (mono or stereo, 8000 to 192000 Hz)\n"
           "and writes a 32-bit float WAV file with the input's rate and channels.\n"
           "\n"
           "  --set ID=VALUE   set a parameter in its own units (Hz, dB, 0/1, 0 to 2); repeatable\n"
           "  --at SECONDS ID=VALUE\n"
           "                   change a parameter at that time of the input, at the sample, as host\n"
           "                   automation would; repeatable\n"
           "  --preset FILE    start from a preset file or saved state; --set applies on top\n"
           "  --block N        block size in samples (default 512)\n"
           "  --list-params    list the parameters: index, ID, name, minimum, maximum, default\n"
           "  -h, --help       show this help\n";
}

juce::String parameterList()
{
    juce::String text;
    int index = 0;

    // The index is the position in parameterTable, counted from 0.
    for (auto& info : parameterTable())
        text << index++ << " " << info.id << " \"" << info.name << "\" " << formatNumber (info.minimum) << " "
             << formatNumber (info.maximum) << " " << formatNumber (effectiveDefault (info)) << "\n";

    return text;
}
} // namespace zerval::render
