#pragma once

#include "dsp/FilterDesign.h"

#include <array>

namespace zerval::dsp
{
/** The engine's seven sections in signal order. */
enum Section
{
    highPassSection,
    lowShelfSection,
    peak1Section,
    peak2Section,
    peak3Section,
    highShelfSection,
    lowPassSection,
    numSections
};

enum class Mode
{
    classic = 0,
    digital = 1,
    console = 2
};

/** What the whole chain is: its mode and the factor its band chain runs at. Only a change of
    character makes the engine fade from one whole chain to another. */
struct Character
{
    Mode mode = Mode::classic;
    int oversampling = 1; // 1, 2 or 4; the digital mode always runs at 1

    bool operator== (const Character& o) const noexcept
    {
        return mode == o.mode && oversampling == o.oversampling;
    }

    bool operator!= (const Character& o) const noexcept { return ! (*this == o); }
};

/** Which stages are in the signal path, the mode, and the oversampling asked for. */
struct Topology
{
    Mode mode = Mode::classic;
    bool highPass = false, eq = true, lowPass = false;
    int oversampling = 1; // 1, 2 or 4

    bool operator== (const Topology& o) const noexcept
    {
        return mode == o.mode && highPass == o.highPass && eq == o.eq && lowPass == o.lowPass
               && oversampling == o.oversampling;
    }

    bool operator!= (const Topology& o) const noexcept { return ! (*this == o); }

    /** The chain this topology runs: the digital mode has no saturation to oversample. */
    Character character() const noexcept { return { mode, mode == Mode::digital ? 1 : oversampling }; }
};

/** One snapshot of everything the engine needs, taken from the parameters once per call. */
struct EngineSettings
{
    Topology topology;
    std::array<BandSettings, numSections> bands {}; // each band's target design, sample rate included
    float masterGain = 1.0f; // linear
};
} // namespace zerval::dsp
