#pragma once

#include "state/StateStore.h"

namespace zerval::state
{
/** Loads a state file saved by the stand-alone app ("Save current state..."): a regular file of
    at most maxStateBytes, opened without blocking, whose blob passes the state check. On failure
    the state is unchanged and the result says why. */
juce::Result loadStateFile (const juce::File& file, StateStore& store);
} // namespace zerval::state
