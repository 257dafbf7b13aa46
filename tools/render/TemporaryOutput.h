#pragma once

#include <juce_core/juce_core.h>

namespace zerval::render
{
/** The output while it is being written: a new hidden file with a short name beside the
    target, so any target name the file system accepts works. It goes away when rendering
    fails, when the object is destroyed before commit, and when the process is stopped by
    SIGINT, SIGTERM or SIGHUP. commit moves it over the target in one step. One at a time. */
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const juce::File& target);
    ~TemporaryOutput();

    /** Empty when the file was created, else why not. */
    const juce::String& getError() const noexcept { return error; }

    const juce::File& getFile() const noexcept { return file; }

    /** Renames the file to the target; false with the reason in getError on failure. */
    bool commit();

private:
    juce::File target, file;
    juce::String error;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryOutput)
};
} // namespace zerval::render
