#pragma once

#include "dsp/ConsoleResponses.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zerval
{
/** The embedded console responses as they apply at a sample rate: trimmed of their silent ends,
    cut to 512 samples, normalised and resampled exactly as JUCE's convolution engine prepares
    them, captured by convolving a unit impulse. Computed once per rate (the first call for a rate
    blocks briefly) and shared; the responses of the maxCachedRates rates asked for last are kept.
    A rate outside the engine's range (dsp::Engine::supportsSampleRate) is taken as the nearest
    supported one. Call off the audio thread. */
std::shared_ptr<const dsp::ConsoleResponses> consoleResponsesFor (double sampleRate);

/** How many rates' responses stay cached: a host that tries many rates holds no more than these. */
inline constexpr std::size_t maxCachedRates = 4;

/** The rates whose responses are cached, the one asked for last first. */
std::vector<double> cachedConsoleResponseRates();
} // namespace zerval
