#include "EngineSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

using namespace zerval::dsp;
using namespace zerval::test;

namespace
{
/** Two channels of audio, one vector each. */
struct Stereo
{
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};

/** Noise on the left, a sine from a recursive oscillator on the right: no libm call, so every
    architecture feeds the engine the same bits. */
Stereo testSignal (int numSamples, double rate)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> value (-0.4f, 0.4f);
    const double w = 2.0 * 3.141592653589793 * 997.0 / rate;
    const double k = 2.0 * (1.0 - w * w / 2.0 + w * w * w * w / 24.0); // 2 cos w to 1e-10
    double y1 = 0.0, y2 = -0.5 * w;

    Stereo s { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    for (int i = 0; i < numSamples; ++i)
    {
        const double y = k * y1 - y2;
        y2 = y1;
        y1 = y;
        s.left[(size_t) i] = value (random);
        s.right[(size_t) i] = (float) (0.5 * y / w);
    }

    return s;
}

/** Runs the engine over the signal in calls of the given lengths (repeated), handing it the
    second settings from halfway. */
Stereo process (Engine& engine, Stereo audio, const EngineSettings& first, const EngineSettings& second,
    const std::vector<int>& callLengths)
{
    size_t call = 0;
    for (int done = 0; done < audio.size();)
    {
        // A call never crosses the halfway point, so the change reaches the engine at one sample.
        const int half = audio.size() / 2;
        engine.setSettings (done < half ? first : second);
        const int n =
            std::min (callLengths[call++ % callLengths.size()], (done < half ? half : audio.size()) - done);
        float* channels[] = { audio.left.data() + done, audio.right.data() + done };
        engine.process (channels, 2, n);
        done += n;
    }

    return audio;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

} // namespace

TEST (Engine, AnyCallPatternGivesTheSameBitsThroughGlidesAndCrossfades)
{
    const double rate = 48000.0;
    const auto responses = syntheticResponses (rate);
    const auto input = testSignal (12000, rate);

    for (auto mode : allModes)
    {
        // Halfway a band moves, the mode and the oversampling change, and the EQ may go off: a
        // glide, a crossfade and a switch on every pattern.
        const auto first = busySettings (mode, rate);
        auto second = busySettings (allModes[((int) mode + 1) % 3], rate, 4000.0f);
        second.topology.eq = mode != Mode::digital;
        second.topology.oversampling = mode == Mode::classic ? 2 : 4;

        Engine engine;
        engine.prepare (rate, 2, responses);
        const auto reference = process (engine, input, first, second, { 512 });

        for (const auto& pattern :
            std::vector<std::vector<int>> { { 1 }, { 7, 300, 1, 64 }, { 32 }, { 4096 } })
        {
            engine.reset();
            const auto out = process (engine, input, first, second, pattern);
            EXPECT_TRUE (sameBits (out.left, reference.left) && sameBits (out.right, reference.right))
                << "mode " << (int) mode << ", first call " << pattern.front();
        }
    }
}

TEST (Engine, NonFiniteSamplesAreSilenceAndHugeOnesAreLimitedExactly)
{
    // NaN and infinities count as silence and finite samples are limited to ±1000: the output
    // is bit for bit that of the cleaned input, so nothing non-finite ever reaches a filter.
    const double rate = 44100.0;
    const auto responses = syntheticResponses (rate);
    const float nan = std::nanf (""), inf = INFINITY;
    const struct
    {
        int at;
        float sample, cleaned;
    } faults[] = { { 100, nan, 0.0f }, { 101, inf, 0.0f }, { 2000, -inf, 0.0f }, { 3000, 1e30f, 1000.0f },
        { 3001, -5000.0f, -1000.0f } };

    for (auto mode : allModes)
    {
        auto hostile = testSignal (8000, rate), cleaned = hostile;
        for (const auto& f : faults)
        {
            hostile.left[(size_t) f.at] = hostile.right[(size_t) f.at] = f.sample;
            cleaned.left[(size_t) f.at] = cleaned.right[(size_t) f.at] = f.cleaned;
        }

        Engine engine;
        engine.prepare (rate, 2, responses);
        const auto settings = busySettings (mode, rate);
        const auto out = process (engine, hostile, settings, settings, { 256 });
        engine.reset();
        const auto expected = process (engine, cleaned, settings, settings, { 256 });

        EXPECT_TRUE (sameBits (out.left, expected.left) && sameBits (out.right, expected.right))
            << "mode " << (int) mode;
        EXPECT_TRUE (
            std::all_of (out.left.begin(), out.left.end(), [] (float x) { return std::isfinite (x); }));
    }
}

TEST (Engine, TailsDecayToExactZeroWithoutDenormals)
{
    // After the input stops, every mode at every oversampling choice rings down to true zeros (the
    // half-bands and the anti-aliased curves' memories included): no sample on the way is a
    // denormal, on any architecture.
    for (double rate : { 44100.0, 192000.0 })
        for (auto mode : allModes)
            for (int factor : { 1, 2, 4 })
            {
                auto audio = testSignal ((int) (1.5 * rate), rate);
                std::fill (audio.left.begin() + (int) (0.1 * rate), audio.left.end(), 0.0f);
                std::fill (audio.right.begin() + (int) (0.1 * rate), audio.right.end(), 0.0f);

                Engine engine;
                engine.prepare (rate, 2, syntheticResponses (rate));
                auto settings = busySettings (mode, rate);
                settings.topology.oversampling = factor;
                const auto out = process (engine, audio, settings, settings, { 512 });

                for (const auto* channel : { &out.left, &out.right })
                {
                    EXPECT_TRUE (std::none_of (channel->begin(), channel->end(),
                        [] (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }))
                        << rate << " Hz, mode " << (int) mode << ", " << factor << "x";
                    EXPECT_EQ (channel->back(), 0.0f)
                        << rate << " Hz, mode " << (int) mode << ", " << factor << "x";
                }
            }
}

// The same settings and input give the same output on every architecture the engine runs on. The
// filters and curves do the same arithmetic step for step, so Classic and Digital agree to one part
// in a million of each channel's peak, the precision tests' tolerance. Console adds FFTW's
// single-precision transforms, which each processor rounds its own way: there the bound is that of
// single-precision partitions, ten parts in a million. The reference was written by the x86-64
// build; set ZERVAL_WRITE_ENGINE_REFERENCE to a path to write it anew.
TEST (Engine, OutputMatchesTheCommittedReferenceOnEveryArchitecture)
{
    constexpr int numSamples = 4096;
    constexpr double tolerance[] = { 1e-6, 1e-6, 1e-5 }; // relative to the peak, per mode
    const double rate = 96000.0;
    const auto responses = syntheticResponses (rate);
    const auto input = testSignal (numSamples, rate);

    std::vector<float> outputs;
    for (auto mode : allModes)
    {
        Engine engine;
        engine.prepare (rate, 2, responses);
        auto second = busySettings (mode, rate, 3000.0f);
        second.masterGain = 1.2f;
        const auto out = process (engine, input, busySettings (mode, rate), second, { 100, 33 });
        outputs.insert (outputs.end(), out.left.begin(), out.left.end());
        outputs.insert (outputs.end(), out.right.begin(), out.right.end());
    }

    if (const char* path = std::getenv ("ZERVAL_WRITE_ENGINE_REFERENCE"))
    {
        std::ofstream (path, std::ios::binary)
            .write (reinterpret_cast<const char*> (outputs.data()),
                (std::streamsize) (outputs.size() * sizeof (float)));
    }

    std::ifstream file (ZERVAL_DSP_TEST_DATA "/engine-reference.f32", std::ios::binary);
    ASSERT_TRUE (file.good());
    std::vector<float> reference (outputs.size());
    file.read (reinterpret_cast<char*> (reference.data()),
        (std::streamsize) (reference.size() * sizeof (float)));
    ASSERT_EQ (file.gcount(), (std::streamsize) (reference.size() * sizeof (float)));

    for (size_t channel = 0; channel < 6; ++channel)
    {
        double worst = 0.0, peak = 0.0;
        for (size_t i = channel * numSamples; i < (channel + 1) * numSamples; ++i)
        {
            worst = std::max (worst, std::abs ((double) outputs[i] - (double) reference[i]));
            peak = std::max (peak, std::abs ((double) reference[i]));
        }

        EXPECT_LE (worst, tolerance[channel / 2] * peak)
            << "mode " << channel / 2 << ", channel " << channel % 2;
        std::printf ("mode %d, channel %d: largest difference %.3g of a peak of %.3g\n", (int) channel / 2,
            (int) channel % 2, worst, peak);
    }
}
