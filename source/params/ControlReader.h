#pragma once

#include "dsp/ControlMapping.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace zerval
{
/** Reads all 24 parameter values at once, lock-free, from pointers looked up at construction:
    what the audio thread hands to dsp::settingsFor. */
class ControlReader
{
public:
    explicit ControlReader (juce::AudioProcessorValueTreeState& parameters);

    dsp::ControlValues read() const noexcept;

private:
    struct Source
    {
        const std::atomic<float>* value;
        float dsp::ControlValues::*field;
    };

    std::array<Source, 24> sources;
};
} // namespace zerval
