#pragma once

#include "dsp/StereoVector.h"

#include <array>
#include <vector>

namespace zerval::dsp
{
/** A polyphase half-band low-pass (see halfBandCoefficients) for left and right in lockstep, in
    double precision: it doubles a rate, or halves it, with no latency beyond the filter's own
    phase. Both polyphase branches run at the lower rate, one multiply per coefficient and sample. */
class HalfBandFilter
{
public:
    static constexpr int maxCoefficients = 12;

    /** Takes a design; call off the audio thread. Clears the state. */
    void setCoefficients (const std::vector<double>& coefficients) noexcept;

    void reset() noexcept;
    bool isFinite() const noexcept;

    /** numFrames samples in, 2 × numFrames samples out. */
    void upsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept;

    /** 2 × numFrames samples in, numFrames samples out. */
    void downsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept;

private:
    /** One sample through both branches' all-pass chains: `even` through the even-numbered
        coefficients, `odd` through the odd-numbered ones. */
    void runBranches (StereoSample& even, StereoSample& odd) noexcept;

    std::array<double, maxCoefficients> c {};
    std::array<StereoSample, maxCoefficients> x1 {}, y1 {};
    int count = 0;
};
} // namespace zerval::dsp
