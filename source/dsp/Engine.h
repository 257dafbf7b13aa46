#pragma once

#include "dsp/BandGlide.h"
#include "dsp/ConsoleResponses.h"
#include "dsp/EngineSettings.h"
#include "dsp/FastSaturation.h"
#include "dsp/GainRamp.h"
#include "dsp/PartitionedConvolver.h"
#include "dsp/StereoBiquad.h"

#include <array>
#include <vector>

namespace zerval::dsp
{
/** The equaliser's signal path, free of any host, parameter or GUI code.

    Whatever the caller's block sizes, the engine works on a fixed internal grid of `chunkSize`
    samples: settings are taken over, coefficients glide, crossfades step and the console
    convolutions compute their partitions at grid points counted from the last prepare() or
    reset(). Everything else runs per sample, so the output is bit-identical for any split of the
    same input into calls, and any call length works.

    Left and right run in lockstep with double-precision filter state. A stage that enters the
    path starts from clean state; a change of the path (mode, section switches, a filter passing
    its on/off frequency) crossfades from the old path to the new one; band settings glide.
    Input samples that are not finite are replaced by silence and finite ones are limited to
    ±inputLimit, so no filter, convolution or gain state ever holds a NaN or an infinity.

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

    /** The normalised coefficients (b0, b1, b2, a1, a2) a section runs now, in single precision
        as designBand() and the normalisation produce them. */
    const std::array<float, 5>& coefficientsInForce (int section) const noexcept
    {
        return designs[(size_t) section];
    }

    double getSampleRate() const noexcept { return sampleRate; }

private:
    struct Path
    {
        Topology topology;
        std::vector<std::array<StereoBiquad, numSections>> filters; // one set per channel pair
        PartitionedConvolver inputConvolver, outputConvolver; // first pair only

        void reset() noexcept;
        bool isFinite() const noexcept;
    };

    void startChunk() noexcept;
    void takeOverSettings() noexcept;
    void startCrossfade (const Topology& next) noexcept;
    void design (int section) noexcept;
    void runPath (Path& path, int pair, StereoSample* data, int numFrames) noexcept;
    bool sectionRuns (int section) const noexcept;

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
    std::array<std::array<float, 5>, numSections> designs {};
    GainRamp gain;
    SaturationCurve classicCurve { 1.0f }, consoleCurve { 5.0f };

    std::vector<StereoSample> work, fadeWork;
    std::vector<double> gains, fadeWeights;
};
} // namespace zerval::dsp
