#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace zerval::fuzz
{
/** Turns every JUCE assertion into a crash the fuzzer reports: the fuzz build routes
    assertions through the logger (JUCE_LOG_ASSERTIONS=1). */
class AssertionsCrash : public juce::Logger
{
public:
    AssertionsCrash() { juce::Logger::setCurrentLogger (this); }
    ~AssertionsCrash() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
            std::abort();
        }
    }
};

/** JUCE set up once per process and kept to the end, as the fuzzer never returns. */
inline void initialiseOnce()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static AssertionsCrash assertions;
}
} // namespace zerval::fuzz
