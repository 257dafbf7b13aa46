#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** Reading files that someone else may have made: only regular files are opened, so a FIFO,
    device or socket never blocks or floods a reader. Symbolic links are followed. */
namespace zerval::files
{
/** Why the file is not a regular file of at most maxBytes (no limit when negative), or an
    empty string. Looks at the file system entry only; the file is not opened. */
juce::String checkRegularFile (const juce::File& file, juce::int64 maxBytes = -1);

/** Reads a whole regular file of at most maxBytes. The file is opened without blocking and
    checked again once open, so a file swapped for a FIFO in between is refused too. */
juce::Result readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

/** Which file a path names, whatever links or folders lead to it. */
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator== (const Identity& other) const noexcept
    {
        return device == other.device && inode == other.inode;
    }
};

/** The identity of the file a path leads to, or nothing when there is no such file. */
std::optional<Identity> identityOf (const juce::File& file);
} // namespace zerval::files
