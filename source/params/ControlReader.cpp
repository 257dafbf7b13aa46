/*
 * Copies the current parameter values into a dsp::ControlValues. The table pairs a parameter ID
 * with the member it fills; the constructor trades the IDs for pointers to the tree's atomics, so
 * that read() does one load per pair.
 */
#include "params/ControlReader.h"

#include "params/ParameterIds.h"

namespace zerval
{
namespace
{
    using V = dsp::ControlValues;

    struct Field
    {
        const char* id;
        float V::*field;
    };

    // Rows may stand in any order, but their count must equal that of sources, which the
    // constructor fills by this table's size.
    constexpr std::array<Field, 24> fields { {
        { ids::lowPassFreq, &V::lowPassFreq },
        { ids::lowShelfFreq, &V::lowShelfFreq },
        { ids::band1Freq, &V::band1Freq },
        { ids::band2Freq, &V::band2Freq },
        { ids::band3Freq, &V::band3Freq },
        { ids::highShelfFreq, &V::highShelfFreq },
        { ids::highPassFreq, &V::highPassFreq },
        { ids::lowShelfGain, &V::lowShelfGain },
        { ids::band1Gain, &V::band1Gain },
        { ids::masterGain, &V::masterGain },
        { ids::scaleGain, &V::scaleGain },
        { ids::band2Gain, &V::band2Gain },
        { ids::band3Gain, &V::band3Gain },
        { ids::highShelfGain, &V::highShelfGain },
        { ids::filterQ, &V::filterQ },
        { ids::lowShelfQ, &V::lowShelfQ },
        { ids::band1Q, &V::band1Q },
        { ids::filterSection, &V::filterSection },
        { ids::eqSection, &V::eqSection },
        { ids::band2Q, &V::band2Q },
        { ids::band3Q, &V::band3Q },
        { ids::highShelfQ, &V::highShelfQ },
        { ids::mode, &V::mode },
        { ids::oversampling, &V::oversampling },
    } };
} // namespace

ControlReader::ControlReader (juce::AudioProcessorValueTreeState& parameters)
{
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto* value = parameters.getRawParameterValue (fields[i].id);
        // The parameters must already be in the tree: an unknown ID gives null, and read()
        // dereferences without a test.
        jassert (value != nullptr);
        sources[i] = { value, fields[i].field };
    }
}

dsp::ControlValues ControlReader::read() const noexcept
{
    dsp::ControlValues values;

    // Each load is whole by itself, but the set is no snapshot: values changed meanwhile can mix
    // old and new.
    for (const auto& source : sources)
        values.*source.field = source.value->load (std::memory_order_relaxed);

    return values;
}
} // namespace zerval
