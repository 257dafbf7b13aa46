// zerval-render: runs the Zerval equaliser offline over an audio file.

#include "RenderOptions.h"
#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace
{
/** Prints text on stdout and says whether all of it got there: a full disk or a closed pipe
    fails the command instead of passing unseen. */
int printAll (const juce::String& text)
{
    std::cout << text << std::flush;

    if (std::cout && std::fflush (stdout) == 0 && std::ferror (stdout) == 0)
        return 0;

    const int error = errno;
    std::cerr << "zerval-render: cannot write to standard output ("
              << juce::String (std::strerror (error)).toLowerCase() << ")" << std::endl;
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    const auto parsed = zerval::render::parseCommandLine (args);

    if (! parsed.options)
    {
        std::cerr << "zerval-render: " << parsed.error << std::endl;
        return 2;
    }

    const auto& options = *parsed.options;

    if (options.showHelp)
        return printAll (zerval::render::usage());

    if (options.listParameters)
        return printAll (zerval::render::parameterList());

    if (auto error = zerval::render::renderFile (options, isatty (STDERR_FILENO) != 0); error.isNotEmpty())
    {
        std::cerr << "zerval-render: " << error << std::endl;
        return 2;
    }

    return 0;
}
