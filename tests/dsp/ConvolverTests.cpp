/*
 * Checks the partitioned convolver against a convolution summed directly in double precision, for
 * responses from a single tap to many partitions. Noise goes through it in calls of random length;
 * the output must stay within a rounding bound of the direct sum and, after a reset, be identical
 * when the calls are split differently. The seeds are fixed, so a failure repeats.
 */
#include "dsp/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
using zerval::dsp::StereoSample;

/** Runs a convolver over a signal in calls of random length, keeping to its partition grid. */
std::vector<StereoSample> convolveInRandomCalls (zerval::dsp::PartitionedConvolver& convolver,
    std::vector<StereoSample> signal, int partition, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> callLength (1, partition);
    int grid = 0;

    for (size_t done = 0; done < signal.size();)
    {
        // A partition is started before its first sample, and no call crosses its end: with 20 of
        // 32 samples done, a drawn length of 25 is cut to 12, and the next pass starts a new
        // partition.
        if (grid == 0)
            convolver.startPartition();

        const int n = std::min ({ callLength (random), partition - grid, (int) (signal.size() - done) });
        convolver.process (signal.data() + done, n, grid);
        grid = (grid + n) % partition;
        done += (size_t) n;
    }

    return signal;
}
} // namespace

TEST (PartitionedConvolver, EqualsDirectConvolutionForAnyResponseLengthAndCallPattern)
{
    constexpr int partition = 32;

    // Lengths around the edge of one partition, exact multiples of it, and long ones whose last
    // partition is partly filled: 557 taps are 17 partitions and 13 taps.
    for (int length : { 1, 31, 32, 33, 64, 557, 2229 })
    {
        std::mt19937 random ((unsigned) length);
        std::uniform_real_distribution<double> value (-0.5, 0.5);
        std::vector<float> response ((size_t) length);
        for (auto& tap : response)
            tap = (float) value (random);

        std::vector<StereoSample> signal (6000);
        for (auto& s : signal)
            s = StereoSample { value (random), value (random) };

        zerval::dsp::PartitionedConvolver convolver;
        convolver.prepare (response, partition);
        const auto first = convolveInRandomCalls (convolver, signal, partition, 1);

        double worst = 0.0;
        for (size_t n = 0; n < signal.size(); ++n)
            for (int ch = 0; ch < 2; ++ch)
            {
                double expected = 0.0;
                // Input before the start counts as silence. The sum for output n includes input n,
                // so any added delay would fail.
                for (size_t m = 0; m < response.size() && m <= n; ++m)
                    expected += (double) response[m] * signal[n - m][ch];
                worst = std::max (worst, std::abs (first[n][ch] - expected));
            }

        // The FFT partitions run in single precision, the head in double.
        EXPECT_LT (worst, 2e-5 * std::sqrt ((double) length)) << length << " taps";

        // Another call pattern after a reset gives the same bits.
        convolver.reset();
        // The 6000 samples end 16 into a partition, so the reset also has to clear a half-filled
        // one.
        const auto second = convolveInRandomCalls (convolver, signal, partition, 2);
        for (size_t n = 0; n < signal.size(); ++n)
            ASSERT_TRUE (first[n][0] == second[n][0] && first[n][1] == second[n][1])
                << length << " taps, " << n;
    }
}
