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

/** Which stages are in the signal path. Two paths with equal topologies run the same stages. */
struct Topology
{
    Mode mode = Mode::classic;
    bool highPass = false, eq = true, lowPass = false;

    bool operator== (const Topology& o) const noexcept
    {
        return mode == o.mode && highPass == o.highPass && eq == o.eq && lowPass == o.lowPass;
    }

    bool operator!= (const Topology& o) const noexcept { return ! (*this == o); }

    bool runs (int section) const noexcept
    {
        if (section == highPassSection)
            return highPass;

        if (section == lowPassSection)
            return lowPass;

        return eq;
    }
};

/** One snapshot of everything the engine needs, taken from the parameters once per call. */
struct EngineSettings
{
    Topology topology;
    std::array<BandSettings, numSections> bands {}; // each band's target design, sample rate included
    float masterGain = 1.0f; // linear
};
} // namespace zerval::dsp
