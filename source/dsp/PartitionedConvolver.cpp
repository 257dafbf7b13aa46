/*
 * Convolves stereo audio with one response, split into a direct part for the first taps and an FFT
 * part for the rest. process() filters each sample through the head, adds the tail result waiting
 * in tailOutput, and records the input in timeBlock. At a partition boundary startPartition()
 * transforms the recorded input for each channel, multiplies past input spectra by the response
 * spectra and refills tailOutput. prepare() must run first, and the caller must keep gridPosition
 * and the startPartition() calls in step.
 */
#include "dsp/PartitionedConvolver.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zerval::dsp
{
namespace
{
    // FFTW's planner is not thread-safe; hosts may prepare several instances at once.
    std::mutex plannerMutex;
} // namespace

/** A real FFT of twice the partition size and its inverse, with their own aligned buffers. */
struct PartitionedConvolver::Fft
{
    // A plan is tied to the buffers it was made with, so both are allocated before planning. A
    // real signal of this size needs only size / 2 + 1 complex bins.
    explicit Fft (int size)
        : n (size)
        , time (fftwf_alloc_real ((size_t) size))
        , spectrum (fftwf_alloc_complex ((size_t) size / 2 + 1))
    {
        const std::lock_guard<std::mutex> lock (plannerMutex);
        forward = fftwf_plan_dft_r2c_1d (size, time, spectrum, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d (size, spectrum, time, FFTW_ESTIMATE);
    }

    ~Fft()
    {
        // Destroying plans needs the same lock as making them; of the FFTW calls used here, only
        // the execution of a plan may run concurrently without it.
        const std::lock_guard<std::mutex> lock (plannerMutex);
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (time);
        fftwf_free (spectrum);
    }

    Fft (const Fft&) = delete;
    Fft& operator= (const Fft&) = delete;

    int n;
    float* time;
    fftwf_complex* spectrum;
    fftwf_plan forward {}, inverse {};
};

// Both are defined here because destroying the unique_ptr needs the complete Fft type.
PartitionedConvolver::PartitionedConvolver() = default;
PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::prepare (const std::vector<float>& response, int newPartitionSize)
{
    partitionSize = newPartitionSize;
    responseLength = (int) response.size();
    // This counts the partitions after the head, rounded up. With a partition of 64, a response of
    // 64 taps gives 0, 65 gives 1 and 200 gives 3; an empty response also gives 0.
    // newPartitionSize must be positive.
    numTailPartitions = std::max (0, (responseLength - 1) / partitionSize);
    spectrumSize = partitionSize + 1;

    // Reading past the end gives zero, which pads a short head and the last tail partition.
    auto tap = [&response] (int i) { return i < (int) response.size() ? response[(size_t) i] : 0.0f; };

    head.assign ((size_t) partitionSize, StereoSample {});
    // Reversed, the taps line up with a window that runs from the oldest input to the newest, so
    // both are read forwards.
    for (int m = 0; m < partitionSize; ++m)
        head[(size_t) (partitionSize - 1 - m)] = splat ((double) tap (m));

    // A power of two lets the ring wrap with a mask: a partition of 48 uses a ring of 64.
    int historySize = 1;
    while (historySize < partitionSize)
        historySize *= 2;
    historyMask = historySize - 1;
    history.assign ((size_t) historySize * 2, StereoSample {});
    tailOutput.assign ((size_t) partitionSize, StereoSample {});

    fft = std::make_unique<Fft> (2 * partitionSize);

    const size_t spectra = (size_t) std::max (1, numTailPartitions) * (size_t) spectrumSize;
    responseRe.assign (spectra, 0.0f);
    responseIm.assign (spectra, 0.0f);

    // Tail partition k holds taps (k + 1)·P … (k + 2)·P − 1, zero-padded to 2P. The inverse FFT is
    // unnormalised, so the scale 1/2P goes into the response.
    const float scale = 1.0f / (float) fft->n;
    for (int k = 0; k < numTailPartitions; ++k)
    {
        std::fill (fft->time, fft->time + fft->n, 0.0f);
        for (int m = 0; m < partitionSize; ++m)
            fft->time[m] = tap ((k + 1) * partitionSize + m) * scale;

        fftwf_execute (fft->forward);

        for (int b = 0; b < spectrumSize; ++b)
        {
            responseRe[(size_t) (k * spectrumSize + b)] = fft->spectrum[b][0];
            responseIm[(size_t) (k * spectrumSize + b)] = fft->spectrum[b][1];
        }
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        timeBlock[ch].assign ((size_t) (2 * partitionSize), 0.0f);
        inputRe[ch].assign (spectra, 0.0f);
        inputIm[ch].assign (spectra, 0.0f);
    }

    accumulatorRe.assign ((size_t) spectrumSize, 0.0f);
    accumulatorIm.assign ((size_t) spectrumSize, 0.0f);
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    std::fill (history.begin(), history.end(), StereoSample {});
    std::fill (tailOutput.begin(), tailOutput.end(), StereoSample {});

    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (timeBlock[ch].begin(), timeBlock[ch].end(), 0.0f);
        std::fill (inputRe[ch].begin(), inputRe[ch].end(), 0.0f);
        std::fill (inputIm[ch].begin(), inputIm[ch].end(), 0.0f);
    }

    historyPosition = 0;
    newestSpectrum = 0;
}

// The copies do not resize anything, so both objects must have been prepared alike. The response,
// the FFT buffers and the accumulators stay as they are: the first is already equal and the others
// are refilled before use.
void PartitionedConvolver::copyStateFrom (const PartitionedConvolver& other) noexcept
{
    std::copy (other.history.begin(), other.history.end(), history.begin());
    std::copy (other.tailOutput.begin(), other.tailOutput.end(), tailOutput.begin());

    for (int ch = 0; ch < 2; ++ch)
    {
        std::copy (other.timeBlock[ch].begin(), other.timeBlock[ch].end(), timeBlock[ch].begin());
        std::copy (other.inputRe[ch].begin(), other.inputRe[ch].end(), inputRe[ch].begin());
        std::copy (other.inputIm[ch].begin(), other.inputIm[ch].end(), inputIm[ch].begin());
    }

    historyPosition = other.historyPosition;
    newestSpectrum = other.newestSpectrum;
}

void PartitionedConvolver::process (StereoSample* data, int numFrames, int gridPosition) noexcept
{
    const int size = historyMask + 1;

    for (int i = 0; i < numFrames; ++i)
    {
        const StereoSample x = data[i];
        // gridPosition + numFrames must not exceed partitionSize, or this index and the one into
        // tailOutput run past their ends. The caller therefore splits its blocks at the
        // boundaries.
        const int slot = (gridPosition + i) + partitionSize; // second half of the time block
        timeBlock[0][(size_t) slot] = (float) x[0];
        timeBlock[1][(size_t) slot] = (float) x[1];

        // Write each input twice so that the newest partitionSize inputs are contiguous.
        history[(size_t) historyPosition] = x;
        history[(size_t) (historyPosition + size)] = x;
        // The window ends at the second copy just written. With a partition and ring of 64 and
        // historyPosition 5, it runs from index 6 to 69.
        const StereoSample* window = history.data() + historyPosition + size - (partitionSize - 1);
        historyPosition = (historyPosition + 1) & historyMask;

        // The order of summing depends only on partitionSize, so rounding is the same however the
        // calls are split.
        StereoSample sum0 {}, sum1 {};
        int m = 0;
        for (; m + 1 < partitionSize; m += 2)
        {
            sum0 += head[(size_t) m] * window[m];
            sum1 += head[(size_t) m + 1] * window[m + 1];
        }
        // An odd partition size leaves one tap over.
        for (; m < partitionSize; ++m)
            sum0 += head[(size_t) m] * window[m];

        data[i] = (sum0 + sum1) + tailOutput[(size_t) (gridPosition + i)];
    }
}

void PartitionedConvolver::startPartition() noexcept
{
    // Without a tail, tailOutput keeps the zeros from reset() and the head alone makes the output.
    if (numTailPartitions == 0)
        return;

    const int n = 2 * partitionSize;
    // Stepping backwards overwrites the oldest spectrum, so newest + k is the block from k
    // partitions earlier. With three partitions the index goes 0, 2, 1, 0.
    newestSpectrum = (newestSpectrum + numTailPartitions - 1) % numTailPartitions;

    for (int ch = 0; ch < 2; ++ch)
    {
        // The block [previous partition, last partition] → its spectrum, newest in the ring.
        auto& block = timeBlock[ch];
        std::memcpy (fft->time, block.data(), sizeof (float) * (size_t) n);
        // The completed partition becomes the first half of the next block, and process()
        // overwrites the second half. The copy to fft->time must come first, as it needs the older
        // half that is lost here.
        std::memmove (block.data(), block.data() + partitionSize, sizeof (float) * (size_t) partitionSize);
        fftwf_execute (fft->forward);

        float* newestRe = inputRe[ch].data() + newestSpectrum * spectrumSize;
        float* newestIm = inputIm[ch].data() + newestSpectrum * spectrumSize;
        for (int b = 0; b < spectrumSize; ++b)
        {
            newestRe[b] = fft->spectrum[b][0];
            newestIm[b] = fft->spectrum[b][1];
        }

        // Σ over tail partitions k of X(newest + k) · H(k).
        std::fill (accumulatorRe.begin(), accumulatorRe.end(), 0.0f);
        std::fill (accumulatorIm.begin(), accumulatorIm.end(), 0.0f);
        float* __restrict accRe = accumulatorRe.data();
        float* __restrict accIm = accumulatorIm.data();

        for (int k = 0; k < numTailPartitions; ++k)
        {
            // Partition 0 of the tail starts at tap partitionSize, so it needs no input newer than
            // the block just completed. That delay is what lets the whole tail be ready before the
            // partition's first sample.
            const int slot = (newestSpectrum + k) % numTailPartitions;
            const float* __restrict xr = inputRe[ch].data() + slot * spectrumSize;
            const float* __restrict xi = inputIm[ch].data() + slot * spectrumSize;
            const float* __restrict hr = responseRe.data() + k * spectrumSize;
            const float* __restrict hi = responseIm.data() + k * spectrumSize;

            for (int b = 0; b < spectrumSize; ++b)
            {
                // Real and imaginary parts of a complex product, added up across the partitions so
                // that a single inverse transform serves them all.
                accRe[b] += xr[b] * hr[b] - xi[b] * hi[b];
                accIm[b] += xr[b] * hi[b] + xi[b] * hr[b];
            }
        }

        for (int b = 0; b < spectrumSize; ++b)
        {
            fft->spectrum[b][0] = accRe[b];
            fft->spectrum[b][1] = accIm[b];
        }

        // The inverse may overwrite fft->spectrum, which is harmless because the input spectra are
        // kept in inputRe and inputIm. The scale is already in the response.
        fftwf_execute (fft->inverse);

        // Overlap-save: the second half is the valid part.
        for (int i = 0; i < partitionSize; ++i)
            tailOutput[(size_t) i][ch] = (double) fft->time[partitionSize + i];
    }
}

bool PartitionedConvolver::isFinite() const noexcept
{
    // This looks at the tail results, not at the input history, so a bad input shows up here only
    // after startPartition() has transformed it.
    for (auto& v : tailOutput)
        if (! dsp::isFinite (v))
            return false;

    return true;
}
} // namespace zerval::dsp
