/*
 * Chains half-band filters to raise a stereo signal to 1, 2 or 4 times its rate and to bring it
 * back. Each direction has its own filters, because their state follows a different signal. At 4x
 * both directions pass through the scratch buffer between, so prepare() must come before
 * processing.
 */
#include "dsp/Oversampler.h"

#include "dsp/HalfBandDesign.h"

#include <algorithm>

namespace zerval::dsp
{
const std::vector<double>& Oversampler::firstStageDesign()
{
    // Passband to 20 kHz of 88.2 kHz, stopband from 24.1 kHz: about 104 dB down.
    static const auto design = halfBandCoefficients (8, 2.0 * (0.25 - 20000.0 / 88200.0));
    return design;
}

const std::vector<double>& Oversampler::secondStageDesign()
{
    // Passband to 20 kHz of 176.4 kHz, stopband from 68.2 kHz: about 125 dB down.
    static const auto design = halfBandCoefficients (4, 2.0 * (0.25 - 20000.0 / 176400.0));
    return design;
}

void Oversampler::prepare (int maxFramesPerRun)
{
    // The first call computes the shared static designs; doing it here keeps that work out of the
    // processing calls.
    upFirst.setCoefficients (firstStageDesign());
    downFirst.setCoefficients (firstStageDesign());
    upSecond.setCoefficients (secondStageDesign());
    downSecond.setCoefficients (secondStageDesign());
    between.assign ((size_t) std::max (1, 2 * maxFramesPerRun), StereoSample {});
}

void Oversampler::setFactor (int newFactor) noexcept
{
    // Other values round down to a supported factor: 3 becomes 2, anything above 4 becomes 4, and
    // 0 or less becomes 1.
    factor = newFactor >= 4 ? 4 : (newFactor >= 2 ? 2 : 1);
    reset();
}

void Oversampler::copyStateFrom (const Oversampler& other) noexcept
{
    // between is not copied, since every 4x run fills it before reading it.
    factor = other.factor;
    upFirst = other.upFirst;
    upSecond = other.upSecond;
    downSecond = other.downSecond;
    downFirst = other.downFirst;
}

void Oversampler::reset() noexcept
{
    upFirst.reset();
    upSecond.reset();
    downSecond.reset();
    downFirst.reset();
}

bool Oversampler::isFinite() const noexcept
{
    return upFirst.isFinite() && upSecond.isFinite() && downSecond.isFinite() && downFirst.isFinite();
}

void Oversampler::upsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept
{
    if (factor == 1)
    {
        std::copy (in, in + numFrames, out);
        return;
    }

    if (factor == 2)
    {
        upFirst.upsample (in, out, numFrames);
        return;
    }

    // numFrames must not exceed the maxFramesPerRun given to prepare(): a run of 64 puts 128
    // samples in between and 256 in out.
    upFirst.upsample (in, between.data(), numFrames);
    upSecond.upsample (between.data(), out, 2 * numFrames);
}

void Oversampler::downsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept
{
    if (factor == 1)
    {
        std::copy (in, in + numFrames, out);
        return;
    }

    if (factor == 2)
    {
        downFirst.downsample (in, out, numFrames);
        return;
    }

    // The stages run in the reverse order of upsampling, so the steep filter again works next to
    // the base rate.
    downSecond.downsample (in, between.data(), 2 * numFrames);
    downFirst.downsample (between.data(), out, numFrames);
}
} // namespace zerval::dsp
