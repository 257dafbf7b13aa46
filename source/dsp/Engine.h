#pragma once

#include "dsp/AntialiasedShaper.h"
#include "dsp/BandGlide.h"
#include "dsp/ConsoleResponses.h"
#include "dsp/EngineSettings.h"
#include "dsp/FastSaturation.h"
#include "dsp/GainRamp.h"
#include "dsp/Oversampler.h"
#include "dsp/PartitionedConvolver.h"
#include "dsp/StageFade.h"
#include "dsp/StereoBiquad.h"

#include <array>
#include <vector>

namespace zerval::dsp
{
/** The equaliser's signal path, free of any host, parameter or GUI code.

    Whatever the caller's block sizes, the engine works on a fixed internal grid of `chunkSize`
    samples: settings are taken over, coefficients glide, fades step and the console convolutions
    compute their partitions at grid points counted from the last prepare() or reset(). Everything
    else runs per sample, so the output is bit-identical for any split of the same input into
    calls, and any call length works.

    Left and right run in lockstep with double-precision filter state. Every change is continuous:
    band settings glide; switching the EQ off glides its five gains to unity (where each band is
    exactly its input) before the bands leave the path; the high- and low-pass fade their own
    change in or out; only a new character (the mode, or the oversampling of the band chain)
    fades from one whole chain to another. A stage that enters the path starts from clean state.
    Input samples that are not finite are replaced by silence and finite ones are limited to
    ±inputLimit, so no filter, convolution or gain state ever holds a NaN or an infinity.

    With oversampling, the first stereo pair's five bands and their saturation run at 2 or 4
    times the rate. Each band runs its base-rate design once per phase, as F(z²) or F(z⁴), so the
    curve below the base rate's Nyquist frequency is exactly the one without oversampling, and its
    saturation is anti-aliased (AntialiasedShaper: second order, but first order for Console at
    2x, where it folds back less). The high- and low-pass and the console convolutions stay at
    the base rate.

    prepare() allocates; process() allocates nothing, locks nothing and makes no system call. */
class Engine
{
public:
    static constexpr int chunkSize = 32;
    static constexpr double glideSeconds = 0.02;
    static constexpr double crossfadeSeconds = 0.005;
    static constexpr double gainRampSeconds = 0.2;
    static constexpr double inputLimit = 1000.0;

    /** The sample rates the engine runs at. Outside them the filter designs and the console
        responses lose their meaning (and a rate of 0 would never finish resampling them). */
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;

    /** False for rates outside minSampleRate..maxSampleRate, NaN and infinities. */
    static constexpr bool supportsSampleRate (double rate) noexcept
    {
        return rate >= minSampleRate && rate <= maxSampleRate;
    }

    /** Longest time the output keeps sounding after the input stops: the console responses plus
        the slowest-decaying filter (a resonant high-pass just above its on frequency). */
    static constexpr double tailSeconds = 0.2;

    Engine();
    ~Engine();
    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    /** Sizes the engine for a rate and channel count, takes the console responses as they apply
        at that rate, and resets it; call off the audio thread. The rate must be one that
        supportsSampleRate() accepts. */
    void prepare (double sampleRate, int numChannels, const ConsoleResponses& responses);

    /** Clears all signal state. The next settings apply at once: no glide, fade or gain ramp. */
    void reset() noexcept;

    /** Hands over the latest settings; they take effect at the next grid point. */
    void setSettings (const EngineSettings& settings) noexcept { pending = settings; }

    /** Makes the next settings set the master gain at once instead of ramping to it. */
    void jumpGainToTarget() noexcept { gainJumpRequested = true; }

    /** Processes numFrames samples of up to the prepared number of channels in place. */
    void process (float* const* channels, int numChannels, int numFrames) noexcept;

    /** The normalised coefficients a section runs now at the base rate. */
    const BiquadCoefficients& coefficientsInForce (int section) const noexcept
    {
        return coefficients[(size_t) section];
    }

    double getSampleRate() const noexcept { return sampleRate; }

private:
    static constexpr int numBands = highShelfSection - lowShelfSection + 1;

    struct Path
    {
        Character character;
        std::vector<std::array<StereoBiquad, numSections>> filters; // one set per channel pair
        Oversampler oversampler; // first pair only
        std::array<std::array<StereoBiquad, Oversampler::maxFactor>, numBands> bandPhases; // the same
        std::array<AntialiasedShaper, numBands> bandShapers; // their saturation when oversampled
        PartitionedConvolver inputConvolver, outputConvolver; // first pair only

        void reset() noexcept;
        bool isFinite() const noexcept;
    };

    void startChunk() noexcept;
    void takeOverSettings() noexcept;
    void switchStages() noexcept;
    void startCrossfade (const Character& next) noexcept;
    void moveBandsToRate (const Path& from, Path& to) noexcept;
    void design (int section) noexcept;
    void clearStage (int section) noexcept;
    void runPath (Path& path, int pair, StereoSample* data, int numFrames) noexcept;
    void runBands (Path& path, int pair, StereoSample* data, int numFrames) noexcept;
    void runOversampledBands (Path& path, StereoSample* data, int numFrames) noexcept;
    void runFilter (int section, StereoBiquad& filter, const StageFade& fade, StereoSample* data,
        int numFrames) noexcept;
    bool sectionRuns (int section) const noexcept;
    bool bandsAtTarget() const noexcept;
    Path& fadingPath() noexcept { return paths[(size_t) (1 - activePath)]; }

    double sampleRate = 0.0;
    int numChannels = 0, numPairs = 0;
    int glideSteps = 1, crossfadeLength = chunkSize;

    std::array<Path, 2> paths;
    int activePath = 0;
    bool fading = false;
    int fadePosition = 0;

    EngineSettings pending;
    bool fresh = true, gainJumpRequested = false;
    int gridPosition = 0;

    std::array<BandGlide, numSections> glides;
    std::array<BiquadCoefficients, numSections> coefficients {};
    StageFade highPassFade, lowPassFade;
    bool bandsRun = true;
    GainRamp gain;
    SaturationCurve classicCurve { 1.0f }, consoleCurve { 5.0f };
    std::array<double, Oversampler::maxFactor + 1> levelReleases {}; // the shapers', by factor

    std::vector<StereoSample> work, fadeWork, stageWork, oversampledWork;
    std::vector<StereoSample> changeWork; // the band changes, before their shaping

    // The first pair's last samples into the band chain: a new oversampler settles on them.
    static constexpr int historyLength = 256;
    std::vector<StereoSample> bandInputHistory;
    int historyPosition = 0;
    std::vector<double> gains, fadeWeights;
};
} // namespace zerval::dsp
