#pragma once

#include "dsp/HalfBandFilter.h"

#include <vector>

namespace zerval::dsp
{
/** Raises a stereo signal's rate by 1, 2 or 4 and brings it back, with polyphase half-bands and
    no latency. The first stage (the one next to the base rate) is steep: flat to 20 kHz at a base
    rate of 44.1 kHz and more than 100 dB down from where the base rate's images begin. The second
    stage of 4x only has to clear the wide gap above the first stage's band. */
class Oversampler
{
public:
    static constexpr int maxFactor = 4;

    /** Sizes it for the longest run at the base rate; call off the audio thread. Clears the
        state. */
    void prepare (int maxFramesPerRun);

    /** Sets the factor (1, 2 or 4) and clears the state. */
    void setFactor (int newFactor) noexcept;

    /** Takes over another oversampler's factor and state. */
    void copyStateFrom (const Oversampler& other) noexcept;

    void reset() noexcept;
    bool isFinite() const noexcept;
    int getFactor() const noexcept { return factor; }

    /** numFrames samples at the base rate in, factor × numFrames out. */
    void upsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept;

    /** factor × numFrames samples in, numFrames at the base rate out. */
    void downsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept;

    /** The designs of the steep first stage and of the second stage of 4x. */
    static const std::vector<double>& firstStageDesign();
    static const std::vector<double>& secondStageDesign();

private:
    int factor = 1;
    HalfBandFilter upFirst, upSecond, downSecond, downFirst;
    std::vector<StereoSample> between; // the 2x signal of a 4x run
};
} // namespace zerval::dsp
