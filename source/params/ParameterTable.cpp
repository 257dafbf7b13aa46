#include "params/ParameterTable.h"

#include "params/ParameterIds.h"

namespace zerval
{
namespace
{
    using K = ParameterKind;

    constexpr std::array<ParameterInfo, numParameters> table { {
        { ids::lowPassFreq, "Low Pass Cutoff Frequency", K::skewedFloat, 650.0f, 22000.0f, 10000.0f,
            22000.0f },
        { ids::lowShelfFreq, "Low Shelf Cutoff Frequency", K::skewedFloat, 80.0f, 650.0f, 350.0f, 500.0f },
        { ids::band1Freq, "Band 1 Cutoff Frequency", K::skewedFloat, 110.0f, 850.0f, 350.0f, 500.0f },
        { ids::band2Freq, "Band 2 Cutoff Frequency", K::skewedFloat, 500.0f, 8000.0f, 2000.0f, 500.0f },
        { ids::band3Freq, "Band 3 Cutoff Frequency", K::skewedFloat, 800.0f, 18000.0f, 2000.0f, 500.0f },
        { ids::highShelfFreq, "High Shelf Cutoff Frequency", K::skewedFloat, 800.0f, 15000.0f, 6000.0f,
            500.0f },
        { ids::highPassFreq, "High Pass Cutoff Frequency", K::skewedFloat, 50.0f, 450.0f, 200.0f, 50.0f },
        { ids::lowShelfGain, "Low Shelf Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f },
        { ids::band1Gain, "Band 1 Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f },
        { ids::masterGain, "Master Gain", K::skewedFloat, -72.0f, 12.0f, 0.0f, 0.0f },
        { ids::scaleGain, "Scale Gain", K::plainFloat, -2.0f, 2.0f, 0.0f, 0.0f },
        { ids::band2Gain, "Band 2 Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f },
        { ids::band3Gain, "Band 3 Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f },
        { ids::highShelfGain, "High Shelf Gain", K::plainFloat, -12.0f, 12.0f, 0.0f, 0.0f },
        { ids::filterQ, "Low/High Pass Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::lowShelfQ, "Low Shelf Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::band1Q, "Band 1 Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::filterSection, "FLTR", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::eqSection, "EQ", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::band2Q, "Band 2 Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::band3Q, "Band 3 Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::highShelfQ, "High Shelf Q", K::integer, 0.0f, 1.0f, 0.0f, 1.0f },
        { ids::mode, "Distortion Type", K::integer, 0.0f, 2.0f, 0.0f, 0.0f },
    } };
} // namespace

const std::array<ParameterInfo, numParameters>& parameterTable() { return table; }

const ParameterInfo* findParameter (const juce::String& id)
{
    for (auto& info : table)
        if (id == info.id)
            return &info;

    return nullptr;
}

float skewForCentre (float start, float end, float centre)
{
    return std::log (0.5f) / std::log ((centre - start) / (end - start));
}

juce::NormalisableRange<float> makeRange (const ParameterInfo& info)
{
    switch (info.kind)
    {
        case K::skewedFloat:
        {
            juce::NormalisableRange<float> range (info.minimum, info.maximum, 0.0f, 1.0f);
            range.setSkewForCentre (info.centre);
            return range;
        }
        case K::plainFloat: return { info.minimum, info.maximum, 0.01f };
        case K::integer: return { info.minimum, info.maximum, 1.0f };
    }

    return {};
}

float effectiveDefault (const ParameterInfo& info)
{
    return juce::jlimit (info.minimum, info.maximum, info.defaultValue);
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    params.reserve (table.size());

    for (auto& info : table)
    {
        const juce::ParameterID pid { info.id, 1 };

        switch (info.kind)
        {
            case K::skewedFloat:
                params.push_back (std::make_unique<juce::AudioParameterFloat> (pid, info.name,
                    makeRange (info), info.defaultValue));
                break;
            case K::plainFloat:
                params.push_back (std::make_unique<juce::AudioParameterFloat> (pid, info.name, info.minimum,
                    info.maximum, info.defaultValue));
                break;
            case K::integer:
                params.push_back (std::make_unique<juce::AudioParameterInt> (pid, info.name,
                    (int) info.minimum, (int) info.maximum, (int) info.defaultValue));
                break;
        }
    }

    return params;
}
} // namespace zerval
