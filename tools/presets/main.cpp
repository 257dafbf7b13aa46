// zerval-factory-presets: writes the factory presets, each the processor's own state blob, into a
// folder. The output is the same on every run; presets/factory/ holds it and a test regenerates
// and compares it.
//
//     zerval-factory-presets --out presets/factory

#include "PluginProcessor.h"
#include "params/ParameterIds.h"
#include "presets/PresetFiles.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <utility>
#include <vector>

namespace
{
namespace ids = zerval::ids;

constexpr float classic = 0.0f, digital = 1.0f, console = 2.0f;
constexpr float narrowQ = 0.0f; // Q switch off: the resonant Q of 3.1 (on is the broad 0.5)

struct FactoryPreset
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings; // on top of the defaults
};

// Frequencies in Hz, gains in dB. The low-pass runs only below 21700 Hz and the high-pass only
// above 51 Hz, so their defaults (22000 and 50) leave them out.
const std::vector<FactoryPreset> factoryPresets {
    // Classic and Console shape each band's contribution with their saturation curve, which takes
    // some of a band's gain even at low levels; their presets ask for more than they deliver.
    { "Vocal Presence",
        { { ids::mode, classic }, { ids::highPassFreq, 90.0f }, { ids::lowShelfFreq, 200.0f },
            { ids::lowShelfGain, -2.0f }, { ids::band1Freq, 350.0f }, { ids::band1Gain, -1.5f },
            { ids::band2Freq, 3000.0f }, { ids::band2Gain, 4.0f }, { ids::highShelfFreq, 10000.0f },
            { ids::highShelfGain, 5.0f }, { ids::masterGain, -1.5f } } },
    { "Drum Bus", { { ids::mode, console }, { ids::lowShelfFreq, 100.0f }, { ids::lowShelfGain, 6.0f },
                      { ids::band1Freq, 400.0f }, { ids::band1Gain, -4.0f }, { ids::band2Freq, 5000.0f },
                      { ids::band2Gain, 4.0f }, { ids::highShelfFreq, 10000.0f },
                      { ids::highShelfGain, 5.0f }, { ids::masterGain, -2.0f } } },
    // Console rolls the top octave off by itself; the high shelf wins most of it back.
    { "Mix Bus Glue",
        { { ids::mode, console }, { ids::lowShelfFreq, 100.0f }, { ids::lowShelfGain, 2.0f },
            { ids::band2Freq, 2500.0f }, { ids::band2Gain, -1.0f }, { ids::highShelfFreq, 8000.0f },
            { ids::highShelfGain, 5.0f }, { ids::masterGain, -1.5f } } },
    { "Mastering Polish", { { ids::mode, digital }, { ids::lowShelfFreq, 90.0f }, { ids::lowShelfGain, 0.8f },
                              { ids::band1Freq, 250.0f }, { ids::band1Gain, -0.6f },
                              { ids::highShelfFreq, 14000.0f }, { ids::highShelfGain, 1.2f } } },
    { "De-Mud", { { ids::mode, digital }, { ids::band1Freq, 300.0f }, { ids::band1Gain, -4.5f } } },
    { "Air Lift", { { ids::mode, digital }, { ids::highShelfFreq, 12000.0f }, { ids::highShelfGain, 4.0f },
                      { ids::masterGain, -0.5f } } },
    { "Telephone", { { ids::mode, classic }, { ids::highPassFreq, 450.0f }, { ids::lowPassFreq, 3000.0f },
                       { ids::band2Freq, 1500.0f }, { ids::band2Gain, 4.0f } } },
    { "Kick Punch", { { ids::mode, classic }, { ids::lowShelfFreq, 100.0f }, { ids::lowShelfGain, 6.0f },
                        { ids::band1Freq, 350.0f }, { ids::band1Gain, -6.0f }, { ids::band1Q, narrowQ },
                        { ids::band3Freq, 4000.0f }, { ids::band3Gain, 5.0f }, { ids::band3Q, narrowQ },
                        { ids::masterGain, -2.0f } } },
    { "Acoustic Guitar",
        { { ids::mode, digital }, { ids::highPassFreq, 80.0f }, { ids::band1Freq, 200.0f },
            { ids::band1Gain, -2.0f }, { ids::band3Freq, 5000.0f }, { ids::band3Gain, 2.0f },
            { ids::highShelfFreq, 12000.0f }, { ids::highShelfGain, 1.5f }, { ids::masterGain, -1.0f } } },
    { "Warm Tape", { { ids::mode, console }, { ids::lowPassFreq, 9000.0f }, { ids::lowShelfFreq, 120.0f },
                       { ids::lowShelfGain, 4.0f }, { ids::band3Freq, 3000.0f }, { ids::band3Gain, -1.0f },
                       { ids::masterGain, -1.5f } } },
};

juce::String writePresets (const juce::File& folder)
{
    if (const auto created = folder.createDirectory(); created.failed())
        return "cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage();

    for (const auto& preset : factoryPresets)
    {
        ZervalAudioProcessor processor;

        for (const auto& [id, value] : preset.settings)
        {
            auto* parameter = processor.getValueTreeState().getParameter (id);

            if (parameter == nullptr)
                return juce::String ("unknown parameter ") + id + " in " + preset.name;

            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        zerval::presets::rename (processor.getStateStore(), preset.name);

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);

        const auto file = folder.getChildFile (zerval::presets::fileNameFor (preset.name));

        if (! file.replaceWithData (blob.getData(), blob.getSize()))
            return "cannot write " + file.getFullPathName();
    }

    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 3 || juce::String (argv[1]) != "--out")
    {
        std::cerr << "usage: zerval-factory-presets --out FOLDER" << std::endl;
        return 2;
    }

    const auto folder =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[2]));

    if (const auto error = writePresets (folder); error.isNotEmpty())
    {
        std::cerr << "zerval-factory-presets: " << error << std::endl;
        return 1;
    }

    return 0;
}
