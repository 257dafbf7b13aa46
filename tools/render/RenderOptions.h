#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace zerval::render
{
/** The latest time that --at takes: about 116 days, past the end of any real input, and far
    from where the sample number it falls on (at 192000 Hz) would overflow. */
constexpr double maxAtSeconds = 1.0e7;

/** A parameter change at a time of the input, applied at that sample as host automation would. */
struct TimedSetting
{
    double seconds = 0.0;
    juce::String id;
    float value = 0.0f;
};

struct RenderOptions
{
    juce::File input, output, preset;
    std::vector<std::pair<juce::String, float>> settings; // parameter ID, value in its own units
    std::vector<TimedSetting> automation; // in the order given; the renderer sorts by time
    int blockSize = 512;
    bool listParameters = false;
    bool showHelp = false;
};

/** Either the options or a one-line message naming what is wrong. */
struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error;
};

/** Reads the command line (without the program name). Checks parameter IDs and values, the
        block size and the number of file arguments; files themselves are checked by the renderer. */
ParseResult parseCommandLine (const juce::StringArray& args);

/** Checks one --set or --at argument ("ID=VALUE"); returns an error or an empty string. */
juce::String parseSetting (const juce::String& text, std::pair<juce::String, float>& result,
    const juce::String& option = "--set");

juce::String usage();

/** One line per parameter: index, ID, "name", minimum, maximum, default. */
juce::String parameterList();
} // namespace zerval::render
