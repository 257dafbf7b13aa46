#pragma once

#include "dsp/ConsoleResponses.h"

#include <memory>

namespace zerval
{
/** The embedded console responses as they apply at a sample rate: trimmed of their silent ends,
    cut to 512 samples, normalised and resampled exactly as JUCE's convolution engine prepares
    them, captured by convolving a unit impulse. Computed once per rate (the first call for a rate
    blocks briefly) and shared; call off the audio thread. */
std::shared_ptr<const dsp::ConsoleResponses> consoleResponsesFor (double sampleRate);
} // namespace zerval
