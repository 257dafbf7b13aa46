#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zerval::render
{
/** The output while it is being written, in the target's folder.

    Where the file system allows it, the file has no name until it is complete (O_TMPFILE), so
    nothing is left behind whatever stops the process, SIGKILL and SIGXFSZ included. Elsewhere it
    is a new hidden file with a short name beside the target, removed when rendering fails, when
    the object is destroyed before commit, and when the process is stopped by SIGINT, SIGTERM,
    SIGHUP or SIGXFSZ; a signal that was ignored when the file was made stays ignored. Either way
    any target name the file system accepts works.

    Every write is checked and the first failure is kept with its reason. finishWriting checks
    the size and puts the data on disk; commit moves the file over the target in one step, with
    the permissions of the file it replaces. One at a time.

    ZERVAL_RENDER_NAMED_TEMPORARY=1 in the environment makes the named file on any file system,
    so that the tests cover it too. */
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const juce::File& target);
    ~TemporaryOutput();

    /** Empty when the file was created, else why not; after a failed commit, why it failed. */
    const juce::String& getError() const noexcept { return error; }

    /** Whether the file has a name while it is written (the fallback). */
    bool isNamed() const noexcept { return named; }

    /** A buffered stream that writes the file from its start. A write that fails returns false,
        and so does every later one; the first failure's reason is kept. One stream at a time,
        destroyed before finishWriting. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Why a write failed, or empty. */
    const juce::String& getWriteError() const noexcept { return writeError; }

    /** Checks that every write succeeded and that the file holds expectedBytes, gives it the
        permissions of the file it will replace and writes it to disk. False with the reason in
        getWriteError. */
    bool finishWriting (juce::int64 expectedBytes);

    /** Moves the file over the target; false with the reason in getError. */
    bool commit();

private:
    class Stream;

    bool writeAt (const void* data, size_t bytes, juce::int64 offset);
    bool placeUnnamed();
    bool placeNamed();

    juce::File target, file; // file: the named temporary, if any
    juce::String error, writeError;
    int fd = -1;
    bool named = false, committed = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryOutput)
};
} // namespace zerval::render
