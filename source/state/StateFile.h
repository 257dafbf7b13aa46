#pragma once

#include "state/StateStore.h"

namespace zerval::state
{
/** Loads a state file saved by the stand-alone app ("Save current state..."): a regular file of
    at most maxStateBytes, opened without blocking, whose blob passes the state check. On failure
    the state is unchanged and the result says why. */
juce::Result loadStateFile (const juce::File& file, StateStore& store);

/** The name the save dialog suggests for a new state file. */
inline constexpr const char* defaultStateFileName = "Zerval.state";

/** Where the save dialog for a state file starts, from the last state file chosen (or none): that
    file when its folder exists; else a file of the default name in that folder, in the documents
    folder, or in the home folder, whichever exists first. A path that names no folder is never
    returned as one, so the dialog never offers a missing folder's name as the file's name. */
juce::File initialStateFile (const juce::File& lastFile);

/** Why a state must not be written to this path, or an empty string: it names a folder, one that
    exists or the documents folder, which must stay free to become a folder even before it
    exists. */
juce::String checkStateFileTarget (const juce::File& file);

/** Writes a state to a file chosen in the save dialog: refused when checkStateFileTarget gives a
    reason; otherwise the file is replaced whole or, on a full disk or any other write failure,
    left as it was. The result says why it was not written. */
juce::Result saveStateFile (const juce::File& file, const juce::MemoryBlock& state);
} // namespace zerval::state
