#pragma once

#include "PluginProcessor.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace zerval::test
{
using ParamSettings = std::initializer_list<std::pair<const char*, float>>;

/** Sets a parameter in its own units, as a control or a host would (listeners fire now). */
void setParam (ZervalAudioProcessor& processor, const char* id, float value);

float getParam (ZervalAudioProcessor& processor, const char* id);

/** Magic, length, the text as given, trailing zero: a state blob whatever the text holds. */
juce::MemoryBlock blobWithText (const juce::String& text);

/** The processor's state blob. */
juce::MemoryBlock stateOf (ZervalAudioProcessor& processor);

/** A processor with the given settings, channel count, sample rate and block size, prepared
        as an offline render would prepare it. */
std::unique_ptr<ZervalAudioProcessor> makeProcessor (double sampleRate, int blockSize, int numChannels = 2,
    ParamSettings settings = {});

/** Runs a copy of the input through the processor in blocks of blockSize. */
juce::AudioBuffer<float> render (ZervalAudioProcessor& processor, const juce::AudioBuffer<float>& input,
    int blockSize);

juce::AudioBuffer<float> sine (double frequencyHz, double sampleRate, int numSamples, int numChannels,
    float amplitude);

/** Deterministic white noise in −amplitude … amplitude. */
juce::AudioBuffer<float> noise (int numSamples, int numChannels, float amplitude, juce::int64 seed = 1);

/** Gain in dB of a channel over the second half of the signals (after the transient). */
double steadyGainDb (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out,
    int channel = 0);

/** Gain in dB that the processor gives a quiet sine at one frequency. */
double measuredGainDb (double frequencyHz, double sampleRate, ParamSettings settings,
    float amplitude = 0.01f);

float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
    int channel = -1);

bool allFinite (const juce::AudioBuffer<float>& buffer);
} // namespace zerval::test
