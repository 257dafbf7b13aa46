// libFuzzer target: audio files as zerval-render opens and reads them.

#include "../../tools/render/AudioInput.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const zerval::fuzz::InputScope scope;

    juce::String error;
    auto input = zerval::render::AudioInput::open (
        std::make_unique<juce::MemoryInputStream> (data, size, true), error);

    if (input == nullptr)
    {
        if (error.isEmpty())
            __builtin_trap();

        return 0;
    }

    const int channels = input->getNumChannels();

    if (channels < 1 || channels > 2 || input->getLengthInSamples() < 0)
        return 0; // the renderer refuses these before reading

    // What the renderer reads: every frame, in blocks, never more than the file holds.
    constexpr int blockSize = 512;
    constexpr juce::int64 maxFrames = 1 << 16;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    const auto total = juce::jmin (input->getLengthInSamples(), maxFrames);

    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, total - position);

        if (! input->read (buffer, n, position, error))
        {
            if (error.isEmpty())
                __builtin_trap();

            break;
        }
    }

    return 0;
}
