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

/** A complex FFT of twice the partition size and its inverse, with their own aligned buffers. */
struct PartitionedConvolver::Fft
{
    explicit Fft (int size)
        : n (size)
        , time (fftwf_alloc_complex ((size_t) size))
        , spectrum (fftwf_alloc_complex ((size_t) size))
    {
        const std::lock_guard<std::mutex> lock (plannerMutex);
        forward = fftwf_plan_dft_1d (size, time, spectrum, FFTW_FORWARD, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_1d (size, spectrum, time, FFTW_BACKWARD, FFTW_ESTIMATE);
    }

    ~Fft()
    {
        const std::lock_guard<std::mutex> lock (plannerMutex);
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (time);
        fftwf_free (spectrum);
    }

    Fft (const Fft&) = delete;
    Fft& operator= (const Fft&) = delete;

    int n;
    fftwf_complex* time;
    fftwf_complex* spectrum;
    fftwf_plan forward {}, inverse {};
};

PartitionedConvolver::PartitionedConvolver() = default;
PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::prepare (const std::vector<float>& response, int newPartitionSize)
{
    partitionSize = newPartitionSize;
    responseLength = (int) response.size();
    numTailPartitions = std::max (0, (responseLength - 1) / partitionSize);
    spectrumSize = 2 * partitionSize;

    auto tap = [&response] (int i) { return i < (int) response.size() ? response[(size_t) i] : 0.0f; };

    head.assign ((size_t) partitionSize, StereoSample {});
    for (int m = 0; m < partitionSize; ++m)
        head[(size_t) (partitionSize - 1 - m)] = splat ((double) tap (m));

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
        for (int m = 0; m < fft->n; ++m)
        {
            fft->time[m][0] = m < partitionSize ? tap ((k + 1) * partitionSize + m) * scale : 0.0f;
            fft->time[m][1] = 0.0f;
        }

        fftwf_execute (fft->forward);

        for (int b = 0; b < spectrumSize; ++b)
        {
            responseRe[(size_t) (k * spectrumSize + b)] = fft->spectrum[b][0];
            responseIm[(size_t) (k * spectrumSize + b)] = fft->spectrum[b][1];
        }
    }

    timeBlock.assign ((size_t) (4 * partitionSize), 0.0f);
    inputRe.assign (spectra, 0.0f);
    inputIm.assign (spectra, 0.0f);

    accumulatorRe.assign ((size_t) spectrumSize, 0.0f);
    accumulatorIm.assign ((size_t) spectrumSize, 0.0f);
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    std::fill (history.begin(), history.end(), StereoSample {});
    std::fill (tailOutput.begin(), tailOutput.end(), StereoSample {});

    std::fill (timeBlock.begin(), timeBlock.end(), 0.0f);
    std::fill (inputRe.begin(), inputRe.end(), 0.0f);
    std::fill (inputIm.begin(), inputIm.end(), 0.0f);

    historyPosition = 0;
    newestSpectrum = 0;
}

void PartitionedConvolver::copyStateFrom (const PartitionedConvolver& other) noexcept
{
    std::copy (other.history.begin(), other.history.end(), history.begin());
    std::copy (other.tailOutput.begin(), other.tailOutput.end(), tailOutput.begin());

    std::copy (other.timeBlock.begin(), other.timeBlock.end(), timeBlock.begin());
    std::copy (other.inputRe.begin(), other.inputRe.end(), inputRe.begin());
    std::copy (other.inputIm.begin(), other.inputIm.end(), inputIm.begin());

    historyPosition = other.historyPosition;
    newestSpectrum = other.newestSpectrum;
}

void PartitionedConvolver::process (StereoSample* data, int numFrames, int gridPosition) noexcept
{
    const int size = historyMask + 1;

    for (int i = 0; i < numFrames; ++i)
    {
        const StereoSample x = data[i];
        const int slot = 2 * ((gridPosition + i) + partitionSize); // second half of the time block
        timeBlock[(size_t) slot] = (float) x[0];
        timeBlock[(size_t) slot + 1] = (float) x[1];

        // Write each input twice so that the newest partitionSize inputs are contiguous.
        history[(size_t) historyPosition] = x;
        history[(size_t) (historyPosition + size)] = x;
        const StereoSample* window = history.data() + historyPosition + size - (partitionSize - 1);
        historyPosition = (historyPosition + 1) & historyMask;

        StereoSample sum0 {}, sum1 {};
        int m = 0;
        for (; m + 1 < partitionSize; m += 2)
        {
            sum0 += head[(size_t) m] * window[m];
            sum1 += head[(size_t) m + 1] * window[m + 1];
        }
        for (; m < partitionSize; ++m)
            sum0 += head[(size_t) m] * window[m];

        data[i] = (sum0 + sum1) + tailOutput[(size_t) (gridPosition + i)];
    }
}

void PartitionedConvolver::startPartition() noexcept
{
    if (numTailPartitions == 0)
        return;

    const int n = 2 * partitionSize;
    newestSpectrum = (newestSpectrum + numTailPartitions - 1) % numTailPartitions;

    // The block [previous partition, last partition] → its spectrum, newest in the ring.
    std::memcpy (fft->time, timeBlock.data(), sizeof (float) * 2 * (size_t) n);
    std::memmove (timeBlock.data(), timeBlock.data() + n, sizeof (float) * (size_t) n);
    fftwf_execute (fft->forward);

    float* newestRe = inputRe.data() + newestSpectrum * spectrumSize;
    float* newestIm = inputIm.data() + newestSpectrum * spectrumSize;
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
        const int slot = (newestSpectrum + k) % numTailPartitions;
        const float* __restrict xr = inputRe.data() + slot * spectrumSize;
        const float* __restrict xi = inputIm.data() + slot * spectrumSize;
        const float* __restrict hr = responseRe.data() + k * spectrumSize;
        const float* __restrict hi = responseIm.data() + k * spectrumSize;

        for (int b = 0; b < spectrumSize; ++b)
        {
            accRe[b] += xr[b] * hr[b] - xi[b] * hi[b];
            accIm[b] += xr[b] * hi[b] + xi[b] * hr[b];
        }
    }

    for (int b = 0; b < spectrumSize; ++b)
    {
        fft->spectrum[b][0] = accRe[b];
        fft->spectrum[b][1] = accIm[b];
    }

    fftwf_execute (fft->inverse);

    // Overlap-save: the second half is the valid part; left is real, right imaginary.
    for (int i = 0; i < partitionSize; ++i)
        tailOutput[(size_t) i] =
            StereoSample { fft->time[partitionSize + i][0], fft->time[partitionSize + i][1] };
}

bool PartitionedConvolver::isFinite() const noexcept
{
    for (auto& v : tailOutput)
        if (! dsp::isFinite (v))
            return false;

    return true;
}
} // namespace zerval::dsp
