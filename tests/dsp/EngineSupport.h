#pragma once

// What the engine library's tests share: console responses, a busy setting, the modes.

#include "dsp/Engine.h"

#include <random>

namespace zerval::test
{
using namespace zerval::dsp;

/** Decaying noise for the console responses: the engine takes any responses it is handed. */
inline ConsoleResponses syntheticResponses (double sampleRate)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    ConsoleResponses responses;
    const int length = (int) (480 * sampleRate / 44100.0);

    for (auto* response : { &responses.input, &responses.output })
    {
        response->resize ((size_t) length);
        float envelope = 0.12f;
        for (auto& tap : *response)
        {
            tap = envelope * value (random);
            envelope *= 0.985f;
        }
        (*response)[0] = 0.12f;
    }

    return responses;
}

/** Every band working: both filters resonant and near their ends, boosts and cuts. */
inline EngineSettings busySettings (Mode mode, double rate, float band2Hz = 2000.0f)
{
    auto band = [rate] (FilterShape shape, float hz, float q, float gainDb) {
        return BandSettings { shape, hz, q, bandGainFactor (gainDb, 1.5f), rate };
    };

    EngineSettings s;
    s.topology = { mode, true, true, true };
    s.bands[highPassSection] = band (FilterShape::highPass, 90.0f, qForSwitch (0.0f), 0.0f);
    s.bands[lowShelfSection] = band (FilterShape::lowShelf, 120.0f, qForSwitch (0.0f), 8.0f);
    s.bands[peak1Section] = band (FilterShape::peak, 350.0f, qForSwitch (1.0f), -6.0f);
    s.bands[peak2Section] = band (FilterShape::peak, band2Hz, qForSwitch (0.0f), 9.0f);
    s.bands[peak3Section] = band (FilterShape::peak, 9000.0f, qForSwitch (1.0f), -7.0f);
    s.bands[highShelfSection] = band (FilterShape::highShelf, 6000.0f, qForSwitch (1.0f), 4.0f);
    s.bands[lowPassSection] = band (FilterShape::lowPass, 12000.0f, qForSwitch (0.0f), 0.0f);
    s.masterGain = 0.7f;
    return s;
}

inline constexpr Mode allModes[] = { Mode::classic, Mode::digital, Mode::console };
} // namespace zerval::test
