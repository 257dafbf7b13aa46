#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/FilterDesign.h"
#include "presets/PresetFolder.h"
#include "skins/mvwin.h"

#include <array>
#include <atomic>

/** The equaliser: parameters, state, the seven-band chain with its saturation modes, the
    console convolutions, the smoothed master gain and the level for the meter. */
class ZervalAudioProcessor
    : public juce::AudioProcessor
    , public juce::AudioProcessorValueTreeState::Listener
    , public juce::ValueTree::Listener
{
public:
    using FilterStage =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    ZervalAudioProcessor();
    ~ZervalAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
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

    /** Designs the seven filters from the current parameters; redesigns only what changed. */
    void updatefilter();

    //==============================================================================
    /** The state blob: magic, length, single-line XML without declaration, trailing zero. */
    static void writeStateBlob (const juce::XmlElement& xml, juce::MemoryBlock& destData);

    /** The target of the master gain as last set from the parameter (linear). */
    float getMasterGainTarget() const noexcept { return masterGainTarget.load(); }

    /** True once both console impulse responses are the ones the convolutions run. */
    bool impulseResponsesInForce() const;

    /** Prepares for offline rendering: like prepareToPlay, then makes sure that the console
        impulse responses are in force from the first sample. Returns false if they are not. */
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
    juce::dsp::Convolution inputConvolution;
    juce::dsp::Convolution outputConvolution;
    float peakLevel = 0.0f;
    float smoothedLevel = 0.0f;
    juce::AudioBuffer<float> bandCopyBuffer;
    FilterStage lowPassFilter, highPassFilter, highShelfFilter, lowShelfFilter, peakFilter1, peakFilter2,
        peakFilter3;
    juce::dsp::Gain<float> masterGain;
    mvwin windowSkin;

    /** Where presets are saved, listed and opened; tests point it at temporary folders. */
    zerval::PresetFolder presetFolder;

    /** Gives the stand-alone window windowSkin: only inside the stand-alone wrapper, and only
        while that window is the one top-level window (a dialog open beside it means the first
        top-level window may not be the main window). */
    void applyWindowSkin();

private:
    struct RawParameters;
    struct BandSlot
    {
        FilterStage* stage;
        zerval::dsp::BandSettings lastDesign;
        bool designed = false;
    };

    void installDesign (BandSlot& slot, const zerval::dsp::BandSettings& settings);
    void runBand (FilterStage& stage, juce::dsp::AudioBlock<float>& block, int numSamples, float drive,
        bool shaped);
    void measureLevel (const juce::AudioBuffer<float>& buffer, int numChannels);

    std::unique_ptr<RawParameters> raw;
    std::array<BandSlot, 7> bands;
    std::atomic<float> masterGainTarget { 1.0f };
    int preparedChannels = 0;
    juce::Component::SafePointer<juce::Component> skinnedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZervalAudioProcessor)
};
