// zerval-render: runs the Zerval equaliser offline over an audio file.

#include "RenderOptions.h"
#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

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
    {
        std::cout << zerval::render::usage();
        return 0;
    }

    if (options.listParameters)
    {
        std::cout << zerval::render::parameterList();
        return 0;
    }

    if (auto error = zerval::render::renderFile (options, isatty (STDERR_FILENO) != 0); error.isNotEmpty())
    {
        std::cerr << "zerval-render: " << error << std::endl;
        return 2;
    }

    return 0;
}
