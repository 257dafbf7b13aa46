/*
 * Processes channels in stereo pairs through the high-pass, the EQ bands and the low-pass, with
 * convolution and trims around them in Console mode. Time is cut into a grid of chunks that
 * carries on across process() calls, and settings are taken over only where a chunk starts. A
 * change of mode or oversampling copies the active path's state into the second path, runs both on
 * the same input and blends them until the second takes over. Glides, coefficients, stage fades
 * and scratch buffers are shared by both paths, so the paths run one after the other. prepare()
 * sizes the buffers and has to come before processing.
 */
#include "dsp/Engine.h"

#include "dsp/FlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace zerval::dsp
{
namespace
{
    // Widening the float literal keeps its rounded value: 6.35f as a double is slightly below
    // 6.35. Without the suffix the output would differ in its last digits.
    constexpr double consoleInputTrim = (double) 7.12719f;
    constexpr double consoleOutputTrim = (double) 6.35f;

    /** NaN and infinities become silence; finite samples are limited to ±inputLimit. */
    inline double cleanInput (float x) noexcept
    {
        const double v = (double) x;

        // For a finite v the difference is exactly 0; for NaN and infinities it is NaN, which
        // compares unequal to 0. A build that lets the compiler assume finite maths could remove
        // this test.
        if (v - v != 0.0)
            return 0.0;

        return std::clamp (v, -Engine::inputLimit, Engine::inputLimit);
    }

    // Relies on the bands being numbered in one run from the low shelf to the high shelf, as do
    // the loops over them and the per-band arrays indexed by section - lowShelfSection.
    bool isBand (int section) noexcept { return section >= lowShelfSection && section <= highShelfSection; }

    /** A band's design normalised to a0 = 1; false (and `out` untouched) if it is not usable. */
    bool normalisedDesign (const BandSettings& settings, BiquadCoefficients& out) noexcept
    {
        const auto raw = designBand (settings);

        if (! isFinite (raw))
            return false;

        // raw[3] is a0. It becomes 1 after the division, so five coefficients remain of the six.
        const double a0Inverse = 1.0 / raw[3];
        out = { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse,
            raw[5] * a0Inverse };
        return true;
    }
} // namespace

//==============================================================================
void Engine::Path::reset() noexcept
{
    // Clears the running state alone and leaves the character as it is, so a path cleared between
    // chunks goes on in the same mode.
    for (auto& set : filters)
        for (auto& filter : set)
            filter.reset();

    for (auto& phases : bandPhases)
        for (auto& filter : phases)
            filter.reset();

    for (auto& shaper : bandShapers)
        shaper.reset();

    oversampler.reset();
    inputConvolver.reset();
    outputConvolver.reset();
}

// One bad value condemns the whole path: recursive filters feed a NaN back into themselves, and it
// would also spread to the stages after them.
bool Engine::Path::isFinite() const noexcept
{
    for (auto& set : filters)
        for (auto& filter : set)
            if (! filter.isFinite())
                return false;

    for (auto& phases : bandPhases)
        for (auto& filter : phases)
            if (! filter.isFinite())
                return false;

    for (auto& shaper : bandShapers)
        if (! shaper.isFinite())
            return false;

    return oversampler.isFinite() && inputConvolver.isFinite() && outputConvolver.isFinite();
}

//==============================================================================
Engine::Engine() = default;
Engine::~Engine() = default;

void Engine::prepare (double newSampleRate, int newNumChannels, const ConsoleResponses& responses)
{
    sampleRate = newSampleRate;
    // At least one channel is assumed, and an odd count rounds up to a half-filled pair: 3
    // channels make 2 pairs.
    numChannels = std::max (1, newNumChannels);
    numPairs = (numChannels + 1) / 2;

    // A glide moves once per chunk, so its length counts chunks rather than samples.
    glideSteps = std::max (1, (int) std::lround (glideSeconds * sampleRate / chunkSize));
    // Rounded up to whole chunks because process() ends a crossfade only at a chunk's end. With
    // any other length the weights would run past 1 before the paths are swapped.
    const int fadeChunks = std::max (1, (int) std::ceil (crossfadeSeconds * sampleRate / chunkSize));
    crossfadeLength = fadeChunks * chunkSize;
    highPassFade.setLength (crossfadeLength);
    lowPassFade.setLength (crossfadeLength);
    gain.setRampLength ((int) std::floor (gainRampSeconds * sampleRate));

    // Indexed by the factor itself and worked out here, so that the audio code looks up the value
    // instead of calling exp.
    for (int factor = 1; factor <= Oversampler::maxFactor; ++factor)
        levelReleases[(size_t) factor] = AntialiasedShaper::levelReleaseAt (sampleRate * factor);

    for (auto& path : paths)
    {
        // Filters exist for each pair, the oversampler and convolvers once per path, for the first
        // pair. Both paths get equally many filters, so the copy in startCrossfade() can reuse the
        // storage.
        path.filters.assign ((size_t) numPairs, {});
        path.oversampler.prepare (chunkSize);
        path.inputConvolver.prepare (responses.input, chunkSize);
        path.outputConvolver.prepare (responses.output, chunkSize);
    }

    work.assign ((size_t) chunkSize, StereoSample {});
    fadeWork.assign ((size_t) chunkSize, StereoSample {});
    stageWork.assign ((size_t) chunkSize, StereoSample {});
    // Sized for the highest factor, since these hold a whole chunk at the oversampled rate.
    oversampledWork.assign ((size_t) (chunkSize * Oversampler::maxFactor), StereoSample {});
    changeWork.assign (oversampledWork.size(), StereoSample {});
    bandInputHistory.assign ((size_t) historyLength, StereoSample {});
    gains.assign ((size_t) chunkSize, 1.0);
    fadeWeights.assign ((size_t) chunkSize, 0.0);

    reset();
}

void Engine::reset() noexcept
{
    for (auto& path : paths)
        path.reset();

    std::fill (bandInputHistory.begin(), bandInputHistory.end(), StereoSample {});
    historyPosition = 0;
    activePath = 0;
    fading = false;
    fadePosition = 0;
    // The next process() call begins a new chunk, and `fresh` makes that chunk jump to the pending
    // settings: after a reset there is no earlier sound to glide or fade from.
    gridPosition = 0;
    fresh = true;
}

//==============================================================================
void Engine::design (int section) noexcept
{
    // The result can be ignored because an unusable design leaves the coefficients untouched: the
    // section goes on with its last good ones.
    normalisedDesign (glides[(size_t) section].current(), coefficients[(size_t) section]);
}

// A pass filter that is fading out still counts as running, so its frequency and Q glide until the
// fade has ended.
bool Engine::sectionRuns (int section) const noexcept
{
    if (section == highPassSection)
        return ! highPassFade.isOff();

    if (section == lowPassSection)
        return ! lowPassFade.isOff();

    return bandsRun;
}

// Exact comparison works because the last step of a glide copies the goal. One band still gliding
// in frequency or Q keeps all of them in the path, even at unity gain.
bool Engine::bandsAtTarget() const noexcept
{
    for (int s = lowShelfSection; s <= highShelfSection; ++s)
        if (glides[(size_t) s].current() != glides[(size_t) s].target()
            || glides[(size_t) s].current().gainFactor != 1.0f)
            return false;

    return true;
}

void Engine::clearStage (int section) noexcept
{
    // Both paths are cleared, since during a crossfade the stage runs in each of them.
    for (auto& path : paths)
    {
        for (auto& set : path.filters)
            set[(size_t) section].reset();

        if (isBand (section))
        {
            for (auto& filter : path.bandPhases[(size_t) (section - lowShelfSection)])
                filter.reset();

            path.bandShapers[(size_t) (section - lowShelfSection)].reset();
        }
    }
}

void Engine::switchStages() noexcept
{
    const auto& topology = pending.topology;

    if (highPassFade.switchTo (topology.highPass))
        clearStage (highPassSection);

    if (lowPassFade.switchTo (topology.lowPass))
        clearStage (lowPassSection);

    // The bands leave the path only after a whole chunk at unity gain, where each of them gives
    // exactly its input; they come back at unity, from clean state, and glide to their gains.
    if (topology.eq && ! bandsRun)
    {
        for (int s = lowShelfSection; s <= highShelfSection; ++s)
            clearStage (s);

        bandsRun = true;
    }
    else if (! topology.eq && bandsRun && bandsAtTarget())
    {
        bandsRun = false;
    }
}

void Engine::takeOverSettings() noexcept
{
    // With the EQ off, the bands head for unity gain.
    auto targetFor = [this] (int s)
    {
        auto target = pending.bands[(size_t) s];

        if (! pending.topology.eq && isBand (s))
            target.gainFactor = 1.0f;

        return target;
    };

    if (fresh)
    {
        // Only the active path is set up. The other one receives its character and state when a
        // crossfade starts.
        auto& path = paths[(size_t) activePath];
        path.character = pending.topology.character();
        path.oversampler.setFactor (path.character.oversampling);

        for (int s = 0; s < numSections; ++s)
        {
            glides[(size_t) s].jumpTo (targetFor (s));
            design (s);
        }

        highPassFade.jumpTo (pending.topology.highPass);
        lowPassFade.jumpTo (pending.topology.lowPass);
        bandsRun = pending.topology.eq;
        gain.jumpTo (pending.masterGain);
        fresh = gainJumpRequested = false;
        return;
    }

    // Has to come before the glides step. bandsAtTarget() then sees the gains that the previous
    // chunk ran with; after the step, bands could leave in the very chunk in which they reach
    // unity. Bands that return are also marked as running by now, so they glide instead of
    // jumping.
    switchStages();

    for (int s = 0; s < numSections; ++s)
    {
        auto& glide = glides[(size_t) s];
        const auto target = targetFor (s);

        // A band out of the path has nothing to glide: it takes its setting at once.
        if (! sectionRuns (s) && target != glide.target())
        {
            // Designed although the stage is silent, so its coefficients already fit when it comes
            // back.
            glide.jumpTo (target);
            design (s);
            continue;
        }

        // Repeating an unchanged target does not restart a glide, so this can run in every chunk.
        // The first step is taken at once, and a band that stands still is not designed again.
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

    // A change that arrives during a crossfade waits. The comparison is repeated in each chunk, so
    // if 4x is chosen while 1x fades to 2x, that fade finishes first and another one leads to 4x.
    if (! fading && pending.topology.character() != paths[(size_t) activePath].character)
        startCrossfade (pending.topology.character());
}

void Engine::startCrossfade (const Character& next) noexcept
{
    const Path& from = paths[(size_t) activePath];
    Path& to = fadingPath();
    // Set before the state moves, because moveBandsToRate() reads the new factor from here.
    to.character = next;

    // Every stage carries its state over; the first pair's bands move to their new rate.
    to.filters = from.filters;

    // With an equal factor the phases and the oversampler's state mean the same in both paths and
    // can be copied as they are.
    if (from.character.oversampling == next.oversampling)
    {
        to.bandPhases = from.bandPhases;
        to.bandShapers = from.bandShapers;
        to.oversampler.copyStateFrom (from.oversampler);

        // The other curve has its own gain at the same level.
        if (from.character.mode != next.mode)
            for (auto& shaper : to.bandShapers)
                shaper.forgetLevel();
    }
    else
    {
        moveBandsToRate (from, to);
    }

    if (from.character.mode == Mode::console && next.mode == Mode::console)
    {
        to.inputConvolver.copyStateFrom (from.inputConvolver);
        to.outputConvolver.copyStateFrom (from.outputConvolver);
    }
    else
    {
        // The convolvers run in Console alone. Whatever they still hold from an earlier use would
        // otherwise sound as a tail of old audio.
        to.inputConvolver.reset();
        to.outputConvolver.reset();
    }

    fading = true;
    fadePosition = 0;
}

void Engine::moveBandsToRate (const Path& from, Path& to) noexcept
{
    // Each phase of a band run at a multiple of the rate is the base-rate filter on every k-th
    // sample, so a phase takes the state of the old phase nearest in time (the base-rate filter
    // itself at 1x): the bands go on where they were.
    const int oldFactor = from.character.oversampling, newFactor = to.character.oversampling;

    // Only the first pair needs this, as the others run at the base rate whatever the factor;
    // their filters were copied by startCrossfade().
    for (int s = lowShelfSection; s <= highShelfSection; ++s)
    {
        const auto band = (size_t) (s - lowShelfSection);
        auto oldPhase = [&] (int phase) -> const StereoBiquad&
        {
            // Integer division picks the old phase. From 2x to 4x, phases 0 to 3 take old phases
            // 0, 0, 1 and 1; from 4x to 2x, phases 0 and 1 take 0 and 2.
            return oldFactor == 1
                       ? from.filters[0][(size_t) s]
                       : from.bandPhases[band][(size_t) (phase * oldFactor / std::max (1, newFactor))];
        };

        // The base-rate filters stood still while the bands ran oversampled, so the copies already
        // in `to` are out of date and are replaced.
        if (newFactor == 1)
            to.filters[0][(size_t) s] = oldPhase (0);
        else
            for (int phase = 0; phase < newFactor; ++phase)
                to.bandPhases[band][(size_t) phase] = oldPhase (phase);
    }

    // The shaping starts afresh at the new rate.
    for (auto& shaper : to.bandShapers)
        shaper.reset();

    // The new oversampler settles on the last samples that went into the band chain.
    to.oversampler.setFactor (newFactor);

    // At 1x the signal bypasses the oversampler, so there is nothing to settle.
    if (newFactor == 1)
        return;

    // historyPosition is the next slot to be overwritten and so the oldest sample: with 8 slots
    // and position 3, the order is 3 to 7, then 0 to 2. historyLength must be a multiple of
    // chunkSize, or the last round would wrap and feed the oldest samples in again after the
    // newest.
    for (int start = 0; start < historyLength; start += chunkSize)
    {
        // The scratch buffers are free here because a chunk starts before any pair's input is
        // loaded. The downsampled output is discarded; only the state it leaves behind matters.
        for (int i = 0; i < chunkSize; ++i)
            work[(size_t) i] = bandInputHistory[(size_t) ((historyPosition + start + i) % historyLength)];

        to.oversampler.upsample (work.data(), oversampledWork.data(), chunkSize);
        to.oversampler.downsample (oversampledWork.data(), stageWork.data(), chunkSize);
    }
}

void Engine::startChunk() noexcept
{
    // Comes first because it may start a crossfade: the loop below then also prepares the new
    // path's convolvers for this chunk.
    takeOverSettings();

    for (int p = 0; p < (fading ? 2 : 1); ++p)
    {
        auto& path = paths[(size_t) (p == 0 ? activePath : 1 - activePath)];

        if (path.character.mode == Mode::console)
        {
            path.inputConvolver.startPartition();
            path.outputConvolver.startPartition();
        }
    }
}

//==============================================================================
void Engine::runFilter (int section, StereoBiquad& filter, const StageFade& fade, StereoSample* data,
    int numFrames) noexcept
{
    if (fade.isOff())
        return;

    const auto& c = coefficients[(size_t) section];

    if (fade.isOn())
    {
        filter.process (data, data, numFrames, c);
        return;
    }

    // Fading in or out: only this stage's change is weighted.
    StereoSample* wet = stageWork.data();
    // Written to a separate buffer so that the dry input survives for the blend below.
    filter.process (data, wet, numFrames, c);

    for (int i = 0; i < numFrames; ++i)
        data[i] += splat (fade.weightAt (i + 1)) * (wet[i] - data[i]);
}

void Engine::runBands (Path& path, int pair, StereoSample* data, int numFrames) noexcept
{
    const bool console = path.character.mode == Mode::console;
    // Pairs after the first stay linear in every mode.
    const bool shaped = path.character.mode != Mode::digital && pair == 0;
    const SaturationCurve& curve = console ? consoleCurve : classicCurve;
    auto& filters = path.filters[(size_t) pair];

    for (int s = lowShelfSection; s <= highShelfSection; ++s)
    {
        if (shaped)
            filters[(size_t) s].processShaped (data, changeWork.data(), numFrames, coefficients[(size_t) s],
                curve);
        else
            filters[(size_t) s].process (data, data, numFrames, coefficients[(size_t) s]);
    }
}

void Engine::runOversampledBands (Path& path, StereoSample* data, int numFrames) noexcept
{
    // Only the shaped modes oversample, and only the first pair is shaped.
    const int factor = path.character.oversampling;
    const SaturationCurve& curve = path.character.mode == Mode::console ? consoleCurve : classicCurve;

    const double release = levelReleases[(size_t) factor];
    StereoSample* change = changeWork.data();

    // Each choice and mode averages over the intervals that fold back least across the band, as
    // measured: two everywhere but in Console at 2x. There, with its curve driven about seven
    // times harder, tones from 15 kHz up fold their 5th harmonic back 2 to 9 dB more with two
    // intervals than with one.
    const bool twoIntervals = factor == 4 || path.character.mode != Mode::console;

    // The bands run in series: each takes its change from data that already holds the earlier
    // bands' shaped changes. Only the change passes through the curve, while the signal it is
    // added to stays linear.
    for (int s = lowShelfSection; s <= highShelfSection; ++s)
    {
        const auto band = (size_t) (s - lowShelfSection);
        auto* phases = path.bandPhases[band].data();
        const auto& c = coefficients[(size_t) s];

        // Anything but 2 is treated as 4, so this must not be called at 1x. numFrames counts
        // base-rate frames: 16 of them at 4x are 64 samples in data and change.
        if (factor == 2)
            StereoBiquad::changesOfPhases<2> (phases, data, change, numFrames, c);
        else
            StereoBiquad::changesOfPhases<4> (phases, data, change, numFrames, c);

        auto& shaper = path.bandShapers[band];

        if (twoIntervals)
            shaper.addShapedSecondOrder (data, change, numFrames * factor, curve, release);
        else
            shaper.addShapedFirstOrder (data, change, numFrames * factor, curve, release);
    }
}

void Engine::runPath (Path& path, int pair, StereoSample* data, int numFrames) noexcept
{
    const bool console = path.character.mode == Mode::console;
    auto& filters = path.filters[(size_t) pair];

    auto scale = [data, numFrames] (double factor)
    {
        const StereoSample f = splat (factor);
        for (int i = 0; i < numFrames; ++i)
            data[i] *= f;
    };

    if (console)
    {
        // The trims apply to every pair, the convolution to the first alone. gridPosition tells
        // the convolver where in its partition this piece begins, as a host block may end inside a
        // chunk.
        if (pair == 0)
            path.inputConvolver.process (data, numFrames, gridPosition);

        scale (consoleInputTrim);
    }

    runFilter (highPassSection, filters[highPassSection], highPassFade, data, numFrames);

    // Records what enters the band chain, at 1x as well, because a later move to 2x or 4x settles
    // its oversampler on it. During a crossfade both paths pass here; if both wrote, their samples
    // would alternate in the ring.
    if (pair == 0 && &path == &paths[(size_t) activePath])
        for (int i = 0; i < numFrames; ++i)
        {
            bandInputHistory[(size_t) historyPosition] = data[i];
            historyPosition = (historyPosition + 1) % historyLength;
        }

    if (const int factor = path.character.oversampling; factor > 1 && pair == 0)
    {
        // The oversampler stays in the path while the bands are out, so that switching the EQ
        // does not change the phase.
        StereoSample* up = oversampledWork.data();
        path.oversampler.upsample (data, up, numFrames);

        if (bandsRun)
            runOversampledBands (path, up, numFrames);

        path.oversampler.downsample (up, data, numFrames);
    }
    else if (bandsRun)
    {
        runBands (path, pair, data, numFrames);
    }

    runFilter (lowPassSection, filters[lowPassSection], lowPassFade, data, numFrames);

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
    // Channels beyond the prepared count are left untouched.
    const int channelCount = std::min (numChannelsToProcess, numChannels);
    const int pairsToProcess = (channelCount + 1) / 2;

    for (int done = 0; done < numFrames;)
    {
        if (gridPosition == 0)
            startChunk();

        // A piece never crosses a chunk boundary. With chunks of 32, a grid position of 20 and 50
        // frames to do, the pieces are 12, 32 and 6.
        const int n = std::min (numFrames - done, chunkSize - gridPosition);

        // Drawn once per piece, ahead of the pairs: next() moves the ramp on, so calling it inside
        // the pair loop would run the ramp faster with more channels and give each pair different
        // gains.
        for (int i = 0; i < n; ++i)
            gains[(size_t) i] = gain.next();

        // The + 1 makes the last frame of the crossfade weigh exactly 1, so the swap that follows
        // causes no step.
        if (fading)
            for (int i = 0; i < n; ++i)
                fadeWeights[(size_t) i] = (double) (fadePosition + i + 1) / (double) crossfadeLength;

        for (int pair = 0; pair < pairsToProcess; ++pair)
        {
            float* left = channels[2 * pair] + done;
            // In an odd layout the last pair has no right channel: with 3 channels, index 3 is out
            // of range. Its lane is fed silence and its output dropped.
            float* right = 2 * pair + 1 < channelCount ? channels[2 * pair + 1] + done : nullptr;
            StereoSample* data = work.data();

            for (int i = 0; i < n; ++i)
                data[i] =
                    StereoSample { cleanInput (left[i]), right != nullptr ? cleanInput (right[i]) : 0.0 };

            if (fading)
            {
                // Copied before the first run, because runPath() works in place and both paths
                // need the same input.
                std::copy (data, data + n, fadeWork.data());
                runPath (paths[(size_t) activePath], pair, data, n);
                runPath (fadingPath(), pair, fadeWork.data(), n);

                for (int i = 0; i < n; ++i)
                {
                    // The two weights add up to 1, so whatever both paths have in common keeps its
                    // level throughout the fade.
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
        // The stage fades move on only after every pair and both paths have read their weights;
        // advancing them earlier would give later pairs a different fade.
        highPassFade.advance (n);
        lowPassFade.advance (n);

        if (fading)
            fadePosition += n;

        if (gridPosition == chunkSize)
        {
            gridPosition = 0;

            if (fading && fadePosition >= crossfadeLength)
            {
                // The new path already has full weight. The old one keeps its state unused until
                // the next crossfade overwrites it.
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
