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

    /** Set while an input runs; JUCE's own teardown at exit is not under test. */
    static inline bool active = false;

    void logMessage (const juce::String& message) override
    {
        if (active && message.startsWith ("JUCE Assertion failure"))
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
            std::abort();
        }
    }
};

/** JUCE set up once per process and never shut down: the fuzzer ends with exit(), when
    JUCE's own statics may already be gone. */
inline void initialiseOnce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* assertions = new AssertionsCrash();
    juce::ignoreUnused (juce, assertions);
}

/** Marks the span of one fuzz input. */
struct InputScope
{
    InputScope()
    {
        initialiseOnce();
        AssertionsCrash::active = true;
    }

    ~InputScope() { AssertionsCrash::active = false; }
};
} // namespace zerval::fuzz
