#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/Engine.h"
#include "presets/PresetFolder.h"
#include "skins/mvwin.h"

#include <array>
#include <atomic>

/** The equaliser as a plug-in: parameters, state, the level for the meter, and the engine that
    runs the seven-band chain with its saturation modes, console convolutions and master gain. */
class ZervalAudioProcessor
    : public juce::AudioProcessor
    , public juce::AudioProcessorValueTreeState::Listener
    , public juce::ValueTree::Listener
{
public:
    ZervalAudioProcessor();
    ~ZervalAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return zerval::dsp::Engine::tailSeconds; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Replaces the parameter tree with a stored state, or changes nothing and says why the
        blob was refused (see zerval::state::checkStateBlob). */
    juce::Result restoreState (const void* data, size_t sizeInBytes);

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Hands the engine a snapshot of the current parameters: band designs, stages, mode, gain.
        The engine redesigns only what changed. */
    void updatefilter();

    /** Copies the section switches that the parameter listener mirrored (possibly on the audio
        thread) into filterEnabled and eqEnabled; message thread only. The editor calls it from its
        timer. */
    void publishSectionSwitches();

    //==============================================================================
    /** The state blob: magic, length, single-line XML without declaration, trailing zero. */
    static void writeStateBlob (const juce::XmlElement& xml, juce::MemoryBlock& destData);

    /** The target of the master gain as last set from the parameter (linear). */
    float getMasterGainTarget() const noexcept { return masterGainTarget.load(); }

    /** True once the engine is prepared, console responses included. */
    bool impulseResponsesInForce() const;

    /** Prepares for offline rendering, with the console responses in force from the first sample.
        Returns false if they are not. */
    bool prepareForOfflineRendering (double sampleRate, int maximumBlockSize);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float> meterLevel { 0.0f };
    float currentSampleRate = 0.0f;
    juce::Value showBrowser { juce::var (0.0) };
    juce::Value presetNameValue { juce::var ("Default") };
    std::atomic<int> currentMode { 0 };
    juce::Value filterEnabled { juce::var (1) };
    juce::Value eqEnabled { juce::var (1) };
    float peakLevel = 0.0f;
    float smoothedLevel = 0.0f;
    zerval::dsp::Engine engine;
    mvwin windowSkin;

    /** Where presets are saved, listed and opened; tests point it at temporary folders. */
    zerval::PresetFolder presetFolder;

    /** Gives the stand-alone window windowSkin: only inside the stand-alone wrapper, and only
        while that window is the one top-level window (a dialog open beside it means the first
        top-level window may not be the main window). */
    void applyWindowSkin();

private:
    struct RawParameters;

    void measureLevel (const juce::AudioBuffer<float>& buffer, int numChannels);

    std::unique_ptr<RawParameters> raw;
    std::atomic<float> masterGainTarget { 1.0f };
    std::atomic<bool> gainJumpPending { false };
    std::atomic<int> filterSectionMirror { 1 }, eqSectionMirror { 1 };
    int preparedChannels = 0;
    juce::Component::SafePointer<juce::Component> skinnedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZervalAudioProcessor)
};
