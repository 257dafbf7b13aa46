#pragma once

#include <juce_core/juce_core.h>

/** Writing a file so that it is either wholly replaced or left as it was. */
namespace zerval::files
{
/** Writes data to a new hidden file beside target, checks every write (a short write on a full
    disk or past the file size limit counts as a failure), flushes it to the disk, and only then
    renames it over target. On any failure the temporary file is removed, target is untouched and
    the result names the reason ("no space left on device", "file too large", ...). A file that
    is replaced keeps its permissions; a new one gets those the process's umask allows, as a file
    made with open() would. A folder in target's place is never replaced. */
juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size);
} // namespace zerval::files
