#include "EngineSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zerval::test;

namespace
{
constexpr double rate = 48000.0;

/** The largest step from one sample to the next in [from, to). */
double largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        largest = std::max (largest, (double) std::fabs (x[i] - x[i - 1]));
    return largest;
}

struct Change
{
    const char* what;
    std::function<void (EngineSettings&)> before, after;
};

/** A running 1 kHz sine through the engine; halfway the settings change. Returns the largest
    step around the change (50 ms from it) and the largest of the steady output before and
    after. */
std::pair<double, double> stepsAcross (Mode mode, const Change& change)
{
    Engine engine;
    engine.prepare (rate, 2, syntheticResponses (rate));
    auto first = busySettings (mode, rate), second = first;
    change.before (first);
    change.after (second);

    const size_t half = 24000, length = 2 * half;
    std::vector<float> left (length), right (length);
    for (size_t i = 0; i < length; ++i)
        left[i] = right[i] = (float) (0.3 * std::sin (2.0 * M_PI * 1000.0 * (double) i / rate));

    for (size_t done = 0; done < length; done += 100)
    {
        engine.setSettings (done < half ? first : second);
        float* channels[] = { left.data() + done, right.data() + done };
        engine.process (channels, 2, 100);
    }

    const size_t settle = 2400; // 50 ms: glides, fades and the slowest filter have settled
    const double steady =
        std::max (largestStep (left, half - 4 * settle, half), largestStep (left, half + 4 * settle, length));
    return { largestStep (left, half, half + settle), steady };
}
} // namespace

TEST (Transitions, EverySwitchGlidesOrFadesWithNoStepLargerThanTheSignalsOwn)
{
    // A 5 ms fade between two outputs of different level and phase adds at most their sum / 240
    // to a step: for a 1 kHz tone at 48 kHz, under 10 % of the tone's own steps. A click would be
    // many times larger.
    auto set = [] (auto field, auto value) { return [=] (EngineSettings& s) { s.topology.*field = value; }; };
    auto nothing = [] (EngineSettings&) {};
    const Change changes[] = {
        { "EQ off", nothing, set (&Topology::eq, false) },
        { "EQ on", set (&Topology::eq, false), nothing },
        { "high-pass off", nothing, set (&Topology::highPass, false) },
        { "high-pass on", set (&Topology::highPass, false), nothing },
        { "low-pass off", nothing, set (&Topology::lowPass, false) },
        { "low-pass on", set (&Topology::lowPass, false), nothing },
        { "both filters off (FLTR)", nothing,
            [] (EngineSettings& s) { s.topology.highPass = s.topology.lowPass = false; } },
        { "oversampling 2x", nothing, set (&Topology::oversampling, 2) },
        { "oversampling 4x to off", set (&Topology::oversampling, 4), nothing },
        { "oversampling 2x to 4x", set (&Topology::oversampling, 2), set (&Topology::oversampling, 4) },
        { "mode", nothing, [] (EngineSettings& s) { s.topology.mode = Mode::console; } },
        { "mode at 2x, where Console averages over one interval", set (&Topology::oversampling, 2),
            [] (EngineSettings& s)
            {
                s.topology.oversampling = 2;
                s.topology.mode = Mode::console;
            } },
    };

    for (auto mode : allModes)
        for (const auto& change : changes)
        {
            const auto [transition, steady] = stepsAcross (mode, change);
            EXPECT_LE (transition, 1.1 * steady) << change.what << ", mode " << (int) mode;
        }
}
