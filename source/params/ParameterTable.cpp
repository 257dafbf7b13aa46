/*
 * Keeps one constant row per parameter and builds the JUCE parameters from those rows.
 * makeParameters() walks the table in order, chooses the class by kind and takes the range of the
 * float parameters from makeRange(). Lookup, range and default all come from the same row, so a
 * change to a row reaches them together.
 */
#include "params/ParameterTable.h"

#include "params/HostParameters.h"
#include "params/ParameterIds.h"

namespace zerval
{
namespace
{
    using K = ParameterKind;
    using S = text::Style;

    // After the kind come minimum, maximum, centre and declared default. A row's position is its
    // parameter index, which the LV2 code adds to the first parameter port, so moving or inserting
    // a row shifts port numbers. The centre of plain float and integer rows is not read here.
    constexpr std::array<ParameterInfo, numParameters> table { {
        { ids::lowPassFreq, "Low Pass Cutoff Frequency", K::skewedFloat, 650.0f, 22000.0f, 10000.0f, 22000.0f,
            S::hertz },
        { ids::lowShelfFreq, "Low Shelf Cutoff Frequency", K::skewedFloat, 80.0f, 650.0f, 350.0f, 500.0f,
            S::hertz },
        { ids::band1Freq, "Band 1 Cutoff Frequency", K::skewedFloat, 110.0f, 850.0f, 350.0f, 500.0f,
            S::hertz },
        { ids::band2Freq, "Band 2 Cutoff Frequency", K::skewedFloat, 500.0f, 8000.0f, 2000.0f, 500.0f,
            S::hertz },
        { ids::band3Freq, "Band 3 Cutoff Frequency", K::skewedFloat, 800.0f, 18000.0f, 2000.0f, 500.0f,
            S::hertz },
        { ids::highShelfFreq, "High Shelf Cutoff Frequency", K::skewedFloat, 800.0f, 15000.0f, 6000.0f,
            500.0f, S::hertz },
        { ids::highPassFreq, "High Pass Cutoff Frequency", K::skewedFloat, 50.0f, 450.0f, 200.0f, 50.0f,
            S::hertz },
        { ids::lowShelfGain, "Low Shelf Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f, S::decibels },
        { ids::band1Gain, "Band 1 Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f, S::decibels },
        { ids::masterGain, "Master Gain", K::skewedFloat, -72.0f, 12.0f, 0.0f, 0.0f, S::decibels },
        { ids::scaleGain, "Scale Gain", K::plainFloat, -2.0f, 2.0f, 0.0f, 0.0f, S::factor },
        { ids::band2Gain, "Band 2 Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f, S::decibels },
        { ids::band3Gain, "Band 3 Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f, S::decibels },
        { ids::highShelfGain, "High Shelf Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f, S::decibels },
        { ids::filterQ, "Low/High Pass Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::lowShelfQ, "Low Shelf Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::band1Q, "Band 1 Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::filterSection, "FLTR", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::eqSection, "EQ", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::band2Q, "Band 2 Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::band3Q, "Band 3 Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::highShelfQ, "High Shelf Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f, S::onOff },
        { ids::mode, "Distortion Type", K::integer, 0.0f, 2.0f, 0.0f, 0.0f, S::mode },
        { ids::oversampling, "Oversampling", K::integer, 0.0f, 2.0f, 0.0f, 0.0f, S::oversampling },
    } };
} // namespace

const std::array<ParameterInfo, numParameters>& parameterTable() { return table; }

// Compares the whole ID, case included. The pointer leads into the constant table, so it stays
// valid and the caller must not delete it.
const ParameterInfo* findParameter (const juce::String& id)
{
    for (auto& info : table)
        if (id == info.id)
            return &info;

    return nullptr;
}

juce::NormalisableRange<float> makeRange (const ParameterInfo& info)
{
    switch (info.kind)
    {
        case K::skewedFloat:
        {
            // The step of 0 keeps the range continuous, and the skew of 1 only holds until the
            // next line replaces it.
            juce::NormalisableRange<float> range (info.minimum, info.maximum, 0.0f, 1.0f);
            // The centre must lie strictly between the bounds. For the master gain, -72 to 12 with
            // centre 0, the centre is at 72 / 84 = 0.857 of the span, and the skew becomes log 0.5
            // / log 0.857, about 4.5, which puts 0 dB at 0.5.
            range.setSkewForCentre (info.centre);
            return range;
        }
        case K::plainFloat: return { info.minimum, info.maximum, 0.01f };
        // makeParameters() does not come through here for integers: DiscreteParameter passes its
        // bounds to JUCE, which builds the range itself.
        case K::integer: return { info.minimum, info.maximum, 1.0f };
    }

    // Reached only if kind holds a value outside the enum.
    return {};
}

float effectiveDefault (const ParameterInfo& info)
{
    // Band 3's frequency declares 500 with a minimum of 800, so this gives 800; the high pass
    // declares 50, its own minimum, and keeps it.
    return juce::jlimit (info.minimum, info.maximum, info.defaultValue);
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    params.reserve (table.size());

    for (auto& info : table)
    {
        // The 1 is JUCE's version hint, the same for each row.
        const juce::ParameterID pid { info.id, 1 };

        // Plain floats get the range JUCE's (minimum, maximum, default) constructor would give.
        if (info.kind == K::integer)
            params.push_back (std::make_unique<DiscreteParameter> (pid, info.name, (int) info.minimum,
                (int) info.maximum, (int) info.defaultValue, info.textStyle));
        else
            params.push_back (std::make_unique<FloatParameter> (pid, info.name, makeRange (info),
                info.defaultValue, info.textStyle));
    }

    // The caller owns the parameters; their order is the table's.
    return params;
}
} // namespace zerval
