#pragma once

#include "HostedPlugin.h"

#include <map>
#include <vector>

/** What the hosting checks share: plug-in states, test signals, block patterns and the way a
    value in a parameter's own units becomes the host's normalised value. */
namespace zerval::host
{
struct Setting
{
    const char* id;
    float value; // in the parameter's own units
};

using Settings = std::vector<Setting>;

/** The plug-in's own state blob for these settings, every other parameter at its default. */
juce::MemoryBlock stateBlob (const Settings& settings);

/** Hands the plug-in a state blob as its host would: inside the host's own state (JUCE's VST3 host
    keeps the component's state in an XML of its own; an LV2 host in the plug-in's LV2 state, with
    the control ports at the blob's values unless withPortValues is false, as in a session saved
    before the plug-in had its control ports). */
void restoreState (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& blob,
    bool withPortValues = true);

/** Hands an LV2 plug-in a state string of any content, in the place where JUCE's LV2 wrapper keeps
    its base-64 text of the blob, through the host's LV2 state (lilv); with the control ports at
    the values of `portValuesFrom` when it is given. */
void restoreLv2StateString (juce::AudioPluginInstance& plugin, const juce::String& stateString,
    const juce::MemoryBlock* portValuesFrom = nullptr);

/** The plug-in's own state blob, unwrapped from the host's state where the format wraps it. */
juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin, Format format);

/** The parameter values a blob holds, by ID. */
std::map<juce::String, float> valuesInBlob (const juce::MemoryBlock& blob);

/** The hosted parameter with this name (hosts show our names), or nullptr. */
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name);

/** A value in the parameter's own units as this format's host normalises it: VST3 uses the
    plug-in's own (skewed) ranges, an LV2 host the linear range of the plug-in's description. */
float hostNormalised (Format format, const juce::String& id, float value);

/** Sets a parameter through the host, as an automation lane would. */
void setThroughHost (juce::AudioPluginInstance& plugin, Format format, const juce::String& id, float value);

/** Stereo test signal: noise and a low sine on the left, noise and a high sine on the right. */
juce::AudioBuffer<float> testSignal (int numSamples, double sampleRate, float amplitude = 0.3f);

juce::AudioBuffer<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude);

enum class Pattern
{
    fixed, // the prepared size every time
    random, // any size from 1 up to the prepared size
    oversize // blocks of 4099 samples, far above the usual sizes (VST3 and LV2 hosts may never
    // exceed the size they announce, so the host announces this one)
};

const char* patternName (Pattern pattern);

/** The size the host announces in prepareToPlay and the sizes it then calls with. */
struct BlockPlan
{
    int preparedSize;
    std::vector<int> sizes;
};

BlockPlan planBlocks (Pattern pattern, int totalSamples);

/** Runs a copy of the input through a prepared plug-in in the given block sizes. */
juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
    const std::vector<int>& sizes);

float peak (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
bool allFinite (const juce::AudioBuffer<float>& buffer);

/** Runs the message loop for a while, as a host's message thread keeps running. */
void pumpMessages (int milliseconds);
} // namespace zerval::host
