#include "PluginProcessor.h"

#include "ConsoleResponseCapture.h"
#include "PluginEditor.h"
#include "dsp/LevelFollower.h"
#include "params/ParameterTable.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout()
{
    auto params = zerval::makeParameters();
    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}
} // namespace

ZervalAudioProcessor::ZervalAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMS", parameterLayout())
{
}

ZervalAudioProcessor::~ZervalAudioProcessor() = default;

//==============================================================================
void ZervalAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // A rate the engine cannot run at leaves it unprepared: the audio passes through unchanged
    // until a host prepares at a supported rate.
    if (! zerval::dsp::Engine::supportsSampleRate (newSampleRate))
    {
        preparedChannels = 0;
        return;
    }

    // The band designs take the rate in single precision.
    designRate = (double) (float) newSampleRate;
    preparedChannels = juce::jmax (1, getTotalNumOutputChannels());
    engine.prepare (newSampleRate, preparedChannels, *zerval::consoleResponsesFor (newSampleRate));
    settingsStale = true;
}

void ZervalAudioProcessor::reset() { engine.reset(); }

bool ZervalAudioProcessor::prepareForOfflineRendering (double newSampleRate, int maximumBlockSize)
{
    prepareToPlay (newSampleRate, maximumBlockSize);
    return preparedChannels > 0;
}

//==============================================================================
void ZervalAudioProcessor::updateSettings() noexcept
{
    // The engine takes settings over only at its own grid points, so handing it the same ones
    // again would change nothing.
    const auto values = controls.read();

    if (! settingsStale && values == settingsMadeFor)
        return;

    engine.setSettings (zerval::dsp::settingsFor (values, designRate));
    settingsMadeFor = values;
    settingsStale = false;
}

void ZervalAudioProcessor::measureLevel (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    float peak = 0.0f;

    for (int ch = 0; ch < juce::jmin (numChannels, 2); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

    smoothedLevel = zerval::dsp::nextSmoothedLevel (smoothedLevel, peak);
    meterLevel.store (zerval::dsp::meterValueForLevel (smoothedLevel));
}

void ZervalAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Denormals are the engine's business: it flushes them while it runs.
    const int numSamples = buffer.getNumSamples();

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        if (ch < buffer.getNumChannels())
            buffer.clear (ch, 0, numSamples);

    const int numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);

    if (numChannels == 0 || numSamples == 0)
        return;

    // A restored state starts at its own master gain, not on a ramp from the previous one.
    if (stateStore.takeRestore())
        engine.jumpGainToTarget();

    updateSettings();
    engine.process (buffer.getArrayOfWritePointers(), numChannels, numSamples);
    measureLevel (buffer, numChannels);
}

//==============================================================================
juce::AudioProcessorEditor* ZervalAudioProcessor::createEditor()
{
    return new ZervalAudioProcessorEditor (*this);
}

void ZervalAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateStore.capture (destData);
}

void ZervalAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes > 0)
        stateStore.restore (data, (size_t) sizeInBytes);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ZervalAudioProcessor(); }
