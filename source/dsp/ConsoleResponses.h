#pragma once

#include <vector>

namespace zerval::dsp
{
/** The console mode's input and output colouring responses as they apply at one sample rate: the
    taps the engine convolves with, already trimmed, normalised and resampled by whoever prepares
    them. */
struct ConsoleResponses
{
    std::vector<float> input, output;
};
} // namespace zerval::dsp
