#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zerval::host
{
enum class Format
{
    vst3,
    lv2
};

const char* formatName (Format format);

/** JUCE's own VST3 and LV2 hosting, pointed at the plug-ins of this build. The format objects
    keep the loaded modules, so one PluginHost lives for the whole run. */
class PluginHost
{
public:
    PluginHost();

    /** A new instance, not yet prepared; nullptr and a message when it cannot be made. */
    std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize,
        juce::String& errorMessage);

private:
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    juce::StringArray lv2Uris;
};

/** The run's host (set up before the first test, gone after the last). */
PluginHost& pluginHost();
void createPluginHost();
void destroyPluginHost();
} // namespace zerval::host
