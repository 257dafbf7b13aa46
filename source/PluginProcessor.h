#pragma once

#include "dsp/ControlMapping.h"
#include "dsp/Engine.h"
#include "dsp/LevelFollower.h"
#include "dsp/StageFade.h"
#include "params/ControlReader.h"
#include "presets/PresetFolder.h"
#include "state/StateStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The equaliser as a plug-in: the parameters, their state, the level for the meter and the
    engine. Each block reads the parameters once, hands the engine new settings when any of them
    changed, runs the engine and measures the level. Host bypass fades to the dry signal and back
    over 5 ms while the engine keeps running, so coming back is continuous. */
class ZervalAudioProcessor : public juce::AudioProcessor
{
public:
    ZervalAudioProcessor();
    ~ZervalAudioProcessor() override;

    const juce::String getName() const override { return "Zerval"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return zerval::dsp::Engine::tailSeconds; }

    /** "Default" and the factory presets, for the host's preset list (see
        presets/FactoryPrograms.h). The current program is the one last chosen there, "Default"
        in a new instance; a state restore leaves it as it is. */
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    /** At a rate the engine does not support (see zerval::dsp::Engine::supportsSampleRate) the
        engine stays unprepared and processBlock passes the audio through unchanged. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    /** The state blob (see zerval::state::StateStore). A refused blob leaves the state as it is:
        a host has nowhere to show why. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    zerval::state::StateStore& getStateStore() noexcept { return stateStore; }

    /** Where presets are saved, listed and opened; tests point it at temporary folders. */
    zerval::PresetFolder& getPresetFolder() noexcept { return presetFolder; }

    /** What the meter shows, written after every block. */
    std::atomic<float>& getMeterLevel() noexcept { return meterLevel; }

    /** The engine, for tests that look at the coefficients in force. */
    const zerval::dsp::Engine& getEngine() const noexcept { return engine; }

    /** Prepares for rendering a file: the console responses are in force from the first sample,
        which is the case whenever the engine is prepared. False if it is not, as for a rate
        outside zerval::dsp::Engine::minSampleRate..maxSampleRate. */
    bool prepareForOfflineRendering (double sampleRate, int maximumBlockSize);

    static constexpr double bypassFadeSeconds = 0.005;

private:
    void run (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void runWithBypassFade (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void updateSettings() noexcept;

    juce::AudioProcessorValueTreeState parameters;
    zerval::state::StateStore stateStore { parameters };
    zerval::ControlReader controls { parameters };
    zerval::PresetFolder presetFolder;
    zerval::dsp::Engine engine;

    zerval::dsp::ControlValues settingsMadeFor;
    bool settingsStale = true;
    double designRate = 0.0;
    int preparedChannels = 0;

    zerval::dsp::StageFade bypassFade; // 1: the dry signal
    bool bypassFresh = true;
    juce::AudioBuffer<float> dry;

    zerval::dsp::LevelFollower levelFollower;
    std::atomic<float> meterLevel { 0.0f };
    std::atomic<int> currentProgram { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZervalAudioProcessor)
};
