#pragma once

#include "RenderOptions.h"

namespace zerval::render
{
/** Runs the equaliser over options.input and writes options.output (through its symbolic
        links, which stay). Returns an empty string on success, else a one-line message; on
        failure nothing new is left behind and an output that was there stays as it was. */
juce::String renderFile (const RenderOptions& options, bool showProgress);
} // namespace zerval::render
