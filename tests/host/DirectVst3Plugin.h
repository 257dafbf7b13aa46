#pragma once

#include "Vst3Sdk.h"

#include <optional>

namespace zerval::host
{
/** The plug-in's VST3 module driven through the SDK's interfaces alone, the way a host that hands
    over parameter points at their sample offsets drives it (JUCE's own VST3 hosting puts every
    point at offset 0). Loads the binary of this build's bundle, makes the component and its edit
    controller from the module's factory and connects them. Stereo in, stereo out, 32-bit. */
class DirectVst3Plugin
{
public:
    DirectVst3Plugin();
    ~DirectVst3Plugin();

    /** Empty once the component and controller are made and connected, else what failed. */
    const juce::String& getError() const { return error; }

    /** The ID the controller gives the parameter that hosts show under this name. */
    std::optional<Steinberg::Vst::ParamID> parameterId (const juce::String& name) const;

    /** Sets up processing at this rate and maximum block size, and starts it. */
    bool prepare (double sampleRate, int maxBlockSize);

    /** Runs one block through the plug-in in place, with these parameter changes (or none). */
    bool process (juce::AudioBuffer<float>& block, Steinberg::Vst::IParameterChanges* changes);

private:
    void unload();

    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    bool processing = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (DirectVst3Plugin)
};
} // namespace zerval::host
