#include "dsp/Engine.h"

#include "dsp/FlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace zerval::dsp
{
namespace
{
    constexpr double consoleInputTrim = (double) 7.12719f;
    constexpr double consoleOutputTrim = (double) 6.35f;

    /** NaN and infinities become silence; finite samples are limited to ±inputLimit. */
    inline double cleanInput (float x) noexcept
    {
        const double v = (double) x;

        if (v - v != 0.0)
            return 0.0;

        return std::clamp (v, -Engine::inputLimit, Engine::inputLimit);
    }
} // namespace

//==============================================================================
void Engine::Path::reset() noexcept
{
    for (auto& set : filters)
        for (auto& filter : set)
            filter.reset();

    inputConvolver.reset();
    outputConvolver.reset();
}

bool Engine::Path::isFinite() const noexcept
{
    for (auto& set : filters)
        for (auto& filter : set)
            if (! filter.isFinite())
                return false;

    return inputConvolver.isFinite() && outputConvolver.isFinite();
}

//==============================================================================
Engine::Engine() = default;
Engine::~Engine() = default;

void Engine::prepare (double newSampleRate, int newNumChannels, const ConsoleResponses& responses)
{
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    numPairs = (numChannels + 1) / 2;

    glideSteps = std::max (1, (int) std::lround (glideSeconds * sampleRate / chunkSize));
    const int fadeChunks = std::max (1, (int) std::ceil (crossfadeSeconds * sampleRate / chunkSize));
    crossfadeLength = fadeChunks * chunkSize;
    gain.setRampLength ((int) std::floor (gainRampSeconds * sampleRate));

    for (auto& path : paths)
    {
        path.filters.assign ((size_t) numPairs, {});
        path.inputConvolver.prepare (responses.input, chunkSize);
        path.outputConvolver.prepare (responses.output, chunkSize);
    }

    work.assign ((size_t) chunkSize, StereoSample {});
    fadeWork.assign ((size_t) chunkSize, StereoSample {});
    gains.assign ((size_t) chunkSize, 1.0);
    fadeWeights.assign ((size_t) chunkSize, 0.0);

    reset();
}

void Engine::reset() noexcept
{
    for (auto& path : paths)
        path.reset();

    activePath = 0;
    fading = false;
    fadePosition = 0;
    gridPosition = 0;
    fresh = true;
}

//==============================================================================
void Engine::design (int section) noexcept
{
    const auto raw = designBand (glides[(size_t) section].current());

    if (! isFinite (raw))
        return;

    // Normalised in single precision, as the coefficient tables store a design.
    const float a0Inverse = 1.0f / raw[3];
    auto& d = designs[(size_t) section];
    d = { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse,
        raw[5] * a0Inverse };
    coefficients[(size_t) section] = { d[0], d[1], d[2], d[3], d[4] };
}

bool Engine::sectionRuns (int section) const noexcept
{
    return paths[(size_t) activePath].topology.runs (section)
           || (fading && paths[(size_t) (1 - activePath)].topology.runs (section));
}

void Engine::takeOverSettings() noexcept
{
    if (fresh)
    {
        for (int s = 0; s < numSections; ++s)
        {
            glides[(size_t) s].jumpTo (pending.bands[(size_t) s]);
            design (s);
        }

        paths[(size_t) activePath].topology = pending.topology;
        gain.jumpTo (pending.masterGain);
        fresh = gainJumpRequested = false;
        return;
    }

    for (int s = 0; s < numSections; ++s)
    {
        auto& glide = glides[(size_t) s];
        const auto& target = pending.bands[(size_t) s];

        // A band out of the path has nothing to glide: it takes its setting at once.
        if (! sectionRuns (s) && target != glide.target())
        {
            glide.jumpTo (target);
            design (s);
            continue;
        }

        const auto before = glide.current();
        glide.glideTo (target, glideSteps);
        glide.step();

        if (glide.current() != before)
            design (s);
    }

    if (gainJumpRequested)
    {
        gain.jumpTo (pending.masterGain);
        gainJumpRequested = false;
    }
    else
    {
        gain.setTarget (pending.masterGain);
    }

    if (! fading && pending.topology != paths[(size_t) activePath].topology)
        startCrossfade (pending.topology);
}

void Engine::startCrossfade (const Topology& next) noexcept
{
    const Path& from = paths[(size_t) activePath];
    Path& to = paths[(size_t) (1 - activePath)];
    to.topology = next;

    // Stages in both paths carry their state over; a stage entering the path starts clean.
    for (size_t pair = 0; pair < to.filters.size(); ++pair)
        for (int s = 0; s < numSections; ++s)
        {
            if (from.topology.runs (s) && next.runs (s))
                to.filters[pair][(size_t) s] = from.filters[pair][(size_t) s];
            else
                to.filters[pair][(size_t) s].reset();
        }

    if (from.topology.mode == Mode::console && next.mode == Mode::console)
    {
        to.inputConvolver.copyStateFrom (from.inputConvolver);
        to.outputConvolver.copyStateFrom (from.outputConvolver);
    }
    else
    {
        to.inputConvolver.reset();
        to.outputConvolver.reset();
    }

    fading = true;
    fadePosition = 0;
}

void Engine::startChunk() noexcept
{
    takeOverSettings();

    for (int p = 0; p < (fading ? 2 : 1); ++p)
    {
        auto& path = paths[(size_t) (p == 0 ? activePath : 1 - activePath)];

        if (path.topology.mode == Mode::console)
        {
            path.inputConvolver.startPartition();
            path.outputConvolver.startPartition();
        }
    }
}

//==============================================================================
void Engine::runPath (Path& path, int pair, StereoSample* data, int numFrames) noexcept
{
    const auto& topology = path.topology;
    const bool console = topology.mode == Mode::console;
    const bool shaped = topology.mode != Mode::digital && pair == 0;
    auto& filters = path.filters[(size_t) pair];

    auto scale = [data, numFrames] (double factor)
    {
        const StereoSample f = splat (factor);
        for (int i = 0; i < numFrames; ++i)
            data[i] *= f;
    };

    if (console)
    {
        if (pair == 0)
            path.inputConvolver.process (data, numFrames, gridPosition);

        scale (consoleInputTrim);
    }

    if (topology.highPass)
        filters[highPassSection].process (data, data, numFrames, coefficients[highPassSection]);

    if (topology.eq)
    {
        const SaturationCurve& curve = console ? consoleCurve : classicCurve;

        for (int s = lowShelfSection; s <= highShelfSection; ++s)
        {
            if (shaped)
                filters[(size_t) s].processShaped (data, numFrames, coefficients[(size_t) s], curve);
            else
                filters[(size_t) s].process (data, data, numFrames, coefficients[(size_t) s]);
        }
    }

    if (topology.lowPass)
        filters[lowPassSection].process (data, data, numFrames, coefficients[lowPassSection]);

    if (console)
    {
        if (pair == 0)
            path.outputConvolver.process (data, numFrames, gridPosition);

        scale (consoleOutputTrim);
    }
}

void Engine::process (float* const* channels, int numChannelsToProcess, int numFrames) noexcept
{
    if (sampleRate <= 0.0)
        return;

    const FlushDenormals flushDenormals;
    const int channelCount = std::min (numChannelsToProcess, numChannels);
    const int pairsToProcess = (channelCount + 1) / 2;

    for (int done = 0; done < numFrames;)
    {
        if (gridPosition == 0)
            startChunk();

        const int n = std::min (numFrames - done, chunkSize - gridPosition);

        for (int i = 0; i < n; ++i)
            gains[(size_t) i] = gain.next();

        if (fading)
            for (int i = 0; i < n; ++i)
                fadeWeights[(size_t) i] = (double) (fadePosition + i + 1) / (double) crossfadeLength;

        for (int pair = 0; pair < pairsToProcess; ++pair)
        {
            float* left = channels[2 * pair] + done;
            float* right = 2 * pair + 1 < channelCount ? channels[2 * pair + 1] + done : nullptr;
            StereoSample* data = work.data();

            for (int i = 0; i < n; ++i)
                data[i] =
                    StereoSample { cleanInput (left[i]), right != nullptr ? cleanInput (right[i]) : 0.0 };

            if (fading)
            {
                std::copy (data, data + n, fadeWork.data());
                runPath (paths[(size_t) activePath], pair, data, n);
                runPath (paths[(size_t) (1 - activePath)], pair, fadeWork.data(), n);

                for (int i = 0; i < n; ++i)
                {
                    const double w = fadeWeights[(size_t) i];
                    data[i] = data[i] * splat (1.0 - w) + fadeWork[(size_t) i] * splat (w);
                }
            }
            else
            {
                runPath (paths[(size_t) activePath], pair, data, n);
            }

            for (int i = 0; i < n; ++i)
            {
                const StereoSample out = data[i] * splat (gains[(size_t) i]);
                left[i] = (float) out[0];
                if (right != nullptr)
                    right[i] = (float) out[1];
            }
        }

        done += n;
        gridPosition += n;

        if (fading)
            fadePosition += n;

        if (gridPosition == chunkSize)
        {
            gridPosition = 0;

            if (fading && fadePosition >= crossfadeLength)
            {
                activePath = 1 - activePath;
                fading = false;
            }

            // A state that went bad (it cannot with clean input, but a design might) is cleared.
            for (int p = 0; p < (fading ? 2 : 1); ++p)
                if (auto& path = paths[(size_t) (p == 0 ? activePath : 1 - activePath)]; ! path.isFinite())
                    path.reset();
        }
    }
}
} // namespace zerval::dsp
