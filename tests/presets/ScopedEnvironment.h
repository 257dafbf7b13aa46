#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

namespace zerval::test
{
/** Sets (or, with no value, unsets) an environment variable for the life of the object,
        then puts the old value back. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const std::optional<juce::String>& value)
        : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = juce::String (old);

        set (value);
    }

    ~ScopedEnvironment() { set (previous); }

private:
    void set (const std::optional<juce::String>& value)
    {
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};
} // namespace zerval::test
