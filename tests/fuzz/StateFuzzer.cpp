// libFuzzer target: stored states and presets as they reach the processor.

#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "state/StateBlobCheck.h"

#include <cmath>

namespace
{
constexpr int blockSize = 64;

ZervalAudioProcessor& processor()
{
    static auto* p = []
    {
        auto* created = new ZervalAudioProcessor();
        created->setPlayConfigDetails (2, 2, 48000.0, blockSize);
        created->prepareForOfflineRendering (48000.0, blockSize);
        return created;
    }();
    return *p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const zerval::fuzz::InputScope scope;
    auto& p = processor();

    const auto checked = zerval::state::checkStateBlob (data, size, "PARAMS");
    const auto restored = p.restoreState (data, size);

    // The check and the restore agree, and a refusal always says why.
    if ((checked.xml != nullptr) != restored.wasOk()
        || (restored.failed() && restored.getErrorMessage().isEmpty()))
        __builtin_trap();

    // Whatever state got in, the audio stays finite and within reach of the master gain.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, std::sin ((float) i * 0.3f + (float) ch) * 0.5f);

    p.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) > 1000.0f)
                __builtin_trap();

    // A restored state saves and restores to itself.
    if (restored.wasOk())
    {
        juce::MemoryBlock saved, again;
        p.getStateInformation (saved);

        if (p.restoreState (saved.getData(), saved.getSize()).failed())
            __builtin_trap();

        p.getStateInformation (again);

        if (saved != again)
            __builtin_trap();
    }

    return 0;
}
