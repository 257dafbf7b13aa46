#pragma once

#include "dsp/StereoVector.h"

#include <memory>
#include <vector>

namespace zerval::dsp
{
/** Zero-latency convolution of left and right with one short response.

    The first `partitionSize` taps run as a direct FIR on every sample; the rest of the response
    runs as uniformly partitioned overlap-save FFT convolution, computed once per partition at
    fixed boundaries of the sample count (not of the caller's blocks). So the cost does not depend
    on how calls are split, and the output is bit-identical for any call pattern.

    Everything is allocated in prepare(); process() neither allocates nor locks. */
class PartitionedConvolver
{
public:
    PartitionedConvolver();
    ~PartitionedConvolver();
    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    /** Sets the response and sizes everything; call off the audio thread. */
    void prepare (const std::vector<float>& response, int partitionSize);

    /** Clears the signal history; the response stays. */
    void reset() noexcept;

    /** Takes over another convolver's history (same response and partition size). */
    void copyStateFrom (const PartitionedConvolver& other) noexcept;

    /** Convolves numFrames samples in place. `gridPosition` is the position of the first sample
        within the current partition; the caller keeps it on the fixed grid and calls
        startPartition() whenever it returns to 0. */
    void process (StereoSample* data, int numFrames, int gridPosition) noexcept;

    /** Called at every partition boundary before the partition's first sample: turns the partition
        just completed into the tail's output for the next one. */
    void startPartition() noexcept;

    bool isFinite() const noexcept;

private:
    struct Fft;

    int partitionSize = 0, numTailPartitions = 0, responseLength = 0;
    int historyMask = 0, historyPosition = 0;
    int spectrumSize = 0, newestSpectrum = 0;

    std::vector<StereoSample> head; // taps 0 … partitionSize − 1, reversed
    std::vector<StereoSample> history; // doubled ring: a window of partitionSize inputs is contiguous
    std::vector<StereoSample> tailOutput; // tail contribution for the current partition

    // Left and right travel together as the real and imaginary parts of one complex signal: the
    // response is real, so one complex transform convolves both. Kept here: the last two
    // partitions of input, the spectra of past input blocks (split real and imaginary parts, in
    // ring order from newestSpectrum) and the tail partitions' spectra.
    std::vector<float> timeBlock; // interleaved left, right
    std::vector<float> inputRe, inputIm;
    std::vector<float> responseRe, responseIm;
    std::vector<float> accumulatorRe, accumulatorIm;
    std::unique_ptr<Fft> fft;
};
} // namespace zerval::dsp
