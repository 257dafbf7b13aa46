#include "PluginProcessor.h"

#include "ConsoleResponseCapture.h"
#include "PluginEditor.h"
#include "dsp/LevelFollower.h"
#include "params/ParameterTable.h"
#include "presets/FactoryPrograms.h"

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
void ZervalAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate the engine cannot run at leaves it unprepared: the audio passes through unchanged
    // until a host prepares at a supported rate.
    if (! zerval::dsp::Engine::supportsSampleRate (newSampleRate))
    {
        preparedChannels = 0;
        return;
    }

    designRate = newSampleRate;
    preparedChannels = juce::jmax (1, getTotalNumOutputChannels());
    engine.prepare (newSampleRate, preparedChannels, *zerval::consoleResponsesFor (newSampleRate));
    settingsStale = true;

    // Blocks longer than the host announced are faded in slices of this size.
    dry.setSize (preparedChannels, juce::jlimit (64, 8192, maximumExpectedSamplesPerBlock));
    bypassFade.setLength ((int) std::lround (bypassFadeSeconds * newSampleRate));
    bypassFresh = true;
    levelFollower.prepare (newSampleRate);
}

void ZervalAudioProcessor::reset()
{
    engine.reset();
    bypassFresh = true;
}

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

void ZervalAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    run (buffer, false);
}

void ZervalAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    run (buffer, true);
}

void ZervalAudioProcessor::run (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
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

    // The first block after a prepare or reset takes the bypass as it is.
    if (bypassFresh)
        bypassFade.jumpTo (bypassed);
    else
        bypassFade.switchTo (bypassed);

    bypassFresh = false;

    if (bypassFade.isOff())
        engine.process (buffer.getArrayOfWritePointers(), numChannels, numSamples);
    else
        runWithBypassFade (buffer, numChannels);

    levelFollower.process (buffer.getArrayOfReadPointers(), numChannels, numSamples);
    meterLevel.store (zerval::dsp::meterValueForLevel (levelFollower.level()));
}

void ZervalAudioProcessor::runWithBypassFade (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // The engine runs on, so its filters and convolutions follow the input while bypassed.
    const int numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();
    std::array<float*, 16> slice {};
    const int count = juce::jmin (numChannels, (int) slice.size(), dry.getNumChannels());

    for (int start = 0; start < numSamples;)
    {
        const int n = juce::jmin (numSamples - start, dry.getNumSamples());

        for (int ch = 0; ch < count; ++ch)
        {
            slice[(size_t) ch] = channels[ch] + start;
            dry.copyFrom (ch, 0, buffer, ch, start, n);
        }

        engine.process (slice.data(), count, n);

        for (int ch = 0; ch < count; ++ch)
        {
            const float* d = dry.getReadPointer (ch);
            float* out = slice[(size_t) ch];

            for (int i = 0; i < n; ++i)
            {
                const auto w = (float) bypassFade.weightAt (i + 1);
                out[i] = w >= 1.0f ? d[i] : out[i] + w * (d[i] - out[i]);
            }
        }

        bypassFade.advance (n);
        start += n;
    }
}

//==============================================================================
int ZervalAudioProcessor::getNumPrograms() { return zerval::presets::numFactoryPrograms(); }

const juce::String ZervalAudioProcessor::getProgramName (int index)
{
    return zerval::presets::factoryProgramName (index);
}

void ZervalAudioProcessor::setCurrentProgram (int index)
{
    if (zerval::presets::loadFactoryProgram (stateStore, index).failed())
        return;

    // The host chose it, so it knows; telling it again from here would come from the wrong thread
    // in a VST3 host.
    currentProgram.store (index);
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
