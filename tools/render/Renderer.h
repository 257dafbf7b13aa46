#pragma once

#include "RenderOptions.h"

namespace zerval::render
{
/** Runs the equaliser over options.input and writes options.output. Returns an empty string on
        success, else a one-line message; on failure nothing is left at the output path. */
juce::String renderFile (const RenderOptions& options, bool showProgress);
} // namespace zerval::render
