#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** 32-bit float WAV files, all the hosting checks exchange with zerval-render. */
namespace zerval::host
{
struct WavAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);

/** Reads a float WAV (plain or extensible header); nothing for any other file. */
std::optional<WavAudio> readFloatWav (const juce::File& file);
} // namespace zerval::host
