#pragma once

#include <memory>
#include <vector>

namespace zerval::dsp
{
/** The console mode's input and output colouring responses at one sample rate. */
struct ConsoleResponses
{
    std::vector<float> input, output;
};

/** The embedded console responses as they apply at a sample rate: trimmed of their silent ends,
    cut to 512 samples, normalised and resampled exactly as JUCE's convolution engine prepares
    them. Computed once per rate (the first call for a rate blocks briefly) and shared; call off
    the audio thread. */
std::shared_ptr<const ConsoleResponses> consoleResponsesFor (double sampleRate);
} // namespace zerval::dsp
