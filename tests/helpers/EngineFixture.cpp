/*
 * Runs the plug-in processor from test code and measures what it does to audio. Parameters go in
 * by id in their own units, state blobs are taken from a processor or built by hand, and test
 * signals are made here and passed through in blocks. A gain measurement chains the pieces: a
 * prepared processor, one second of sine, a block-wise render, then a level ratio over the later
 * half.
 */
#include "helpers/EngineFixture.h"

#include <cmath>

namespace zerval::test
{
void setParam (ZervalAudioProcessor& processor, const char* id, float value)
{
    // The id must exist in the parameter tree: an unknown one gives a null pointer, and jassert
    // reports that in debug builds only.
    auto* param = processor.getValueTreeState().getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float getParam (ZervalAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

juce::MemoryBlock blobWithText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes without the closing zero, so "abc" stores 3 and the blob is 4
    // + 4 + 3 + 1 = 12 bytes.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock stateOf (ZervalAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::unique_ptr<ZervalAudioProcessor> makeProcessor (double sampleRate, int blockSize, int numChannels,
    ParamSettings settings)
{
    auto processor = std::make_unique<ZervalAudioProcessor>();
    processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);

    // Settings go in before the preparation below, so it already finds the requested values.
    for (auto& [id, value] : settings)
        setParam (*processor, id, value);

    processor->prepareForOfflineRendering (sampleRate, blockSize);
    return processor;
}

juce::AudioBuffer<float> render (ZervalAudioProcessor& processor, const juce::AudioBuffer<float>& input,
    int blockSize)
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488. The
        // view refers to the samples of `out`, so processing in place fills the result directly.
        const int n = juce::jmin (blockSize, out.getNumSamples() - start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }

    return out;
}

juce::AudioBuffer<float> sine (double frequencyHz, double sampleRate, int numSamples, int numChannels,
    float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v =
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, v);
    }

    return buffer;
}

juce::AudioBuffer<float> noise (int numSamples, int numChannels, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    // Channels draw one after another from a single generator, so they differ from each other
    // while the same seed and sizes repeat exactly.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

double steadyGainDb (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int channel)
{
    // The range comes from `in`, so `out` must be at least as long and `in` must not be silent
    // there. Half the input's level gives about -6.02 dB; a silent output gives -400.
    const int start = in.getNumSamples() / 2;
    const int n = in.getNumSamples() - start;
    return juce::Decibels::gainToDecibels (
        (double) out.getRMSLevel (channel, start, n) / (double) in.getRMSLevel (channel, start, n), -400.0);
}

double measuredGainDb (double frequencyHz, double sampleRate, ParamSettings settings, float amplitude)
{
    auto processor = makeProcessor (sampleRate, 512, 2, settings);
    const auto in = sine (frequencyHz, sampleRate, (int) sampleRate, 2, amplitude);
    return steadyGainDb (in, render (*processor, in, 512));
}

float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    float worst = 0.0f;
    // Only the overlap of the two buffers is compared; extra samples or channels in either one
    // don't count.
    const int n = juce::jmin (a.getNumSamples(), b.getNumSamples());

    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        if (channel < 0 || ch == channel)
            for (int i = 0; i < n; ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return worst;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}
} // namespace zerval::test
