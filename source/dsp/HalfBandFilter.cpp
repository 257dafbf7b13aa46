/*
 * Runs two chains of all-pass sections on stereo samples to double or halve a rate. Both
 * directions go through runBranches(), which advances the shared state x1 and y1, so one object
 * should serve one direction of one stream.
 */
#include "dsp/HalfBandFilter.h"

#include <algorithm>

namespace zerval::dsp
{
void HalfBandFilter::setCoefficients (const std::vector<double>& coefficients) noexcept
{
    // Coefficients beyond maxCoefficients are dropped, so the copy never overruns c.
    count = (int) std::min (coefficients.size(), (size_t) maxCoefficients);
    std::copy (coefficients.begin(), coefficients.begin() + count, c.begin());
    reset();
}

void HalfBandFilter::reset() noexcept
{
    x1.fill (StereoSample {});
    y1.fill (StereoSample {});
}

bool HalfBandFilter::isFinite() const noexcept
{
    for (int i = 0; i < count; ++i)
        if (! dsp::isFinite (y1[(size_t) i]))
            return false;

    return true;
}

void HalfBandFilter::runBranches (StereoSample& even, StereoSample& odd) noexcept
{
    // First-order all-pass sections in z⁻², run at the lower rate: y = c (x − y₁) + x₁. The
    // even-numbered coefficients make one chain, the odd-numbered ones the other.
    auto chain = [this] (StereoSample& x, int first)
    {
        for (int i = first; i < count; i += 2)
        {
            const auto s = (size_t) i;
            const StereoSample y = splat (c[s]) * (x - y1[s]) + x1[s];
            // y must be computed before x1 and y1 are overwritten, as it needs the previous
            // sample's values.
            x1[s] = x;
            y1[s] = y;
            x = y;
        }
    };

    chain (even, 0);
    chain (odd, 1);
}

void HalfBandFilter::upsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        // The ½ of the transfer function is left out here, which makes up for the level lost by
        // doubling the rate.
        StereoSample even = in[i], odd = in[i];
        runBranches (even, odd);
        out[2 * i] = even;
        out[2 * i + 1] = odd;
    }
}

void HalfBandFilter::downsample (const StereoSample* in, StereoSample* out, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        // The odd branch carries the extra z⁻¹, so it takes the earlier sample of each pair.
        StereoSample even = in[2 * i + 1], odd = in[2 * i];
        runBranches (even, odd);
        out[i] = (even + odd) * splat (0.5);
    }
}
} // namespace zerval::dsp
