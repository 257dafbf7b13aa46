#pragma once

// Spectra of steady test tones, shared by the engine library's tests and the processor's.

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace zerval::test
{
/** Amplitude of each bin of a real signal whose length is a power of two, scaled so that a sine
    of amplitude a that fits a whole number of periods reads a in its bin (rectangular window:
    the tones are chosen to fit, so nothing leaks). */
inline std::vector<double> amplitudeSpectrum (const std::vector<double>& signal)
{
    const size_t n = signal.size();
    std::vector<std::complex<double>> x (signal.begin(), signal.end());

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * M_PI / (double) length);
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }

    std::vector<double> amplitude (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        amplitude[k] = std::abs (x[k]) * (k == 0 ? 1.0 : 2.0) / (double) n;

    return amplitude;
}

/** The frequency nearest to `hz` that fits a whole (odd) number of periods in `length` samples. */
inline double fittingFrequency (double hz, double sampleRate, int length)
{
    const double bin = sampleRate / length;
    auto k = (long) std::lround (hz / bin);
    return (double) (k | 1) * bin;
}

inline double toDb (double amplitude) { return 20.0 * std::log10 (std::max (amplitude, 1e-15)); }

/** What a nonlinearity made of a tone besides its harmonics. */
struct Aliasing
{
    double largestDb = -300.0; // the largest component that is neither DC nor a harmonic, dBFS
    double totalDb = -300.0; // the energy of all of them together, dBFS
    double fundamentalDb = -300.0;
};

/** Splits a spectrum of a fitting tone (see fittingFrequency) into its harmonics, which the tone
    may rightly have, and everything else, which folded back from above the Nyquist frequency. */
inline Aliasing aliasingOf (const std::vector<double>& spectrum, double toneHz, double sampleRate)
{
    const size_t n = spectrum.size() * 2;
    const auto toneBin = (size_t) std::lround (toneHz * (double) n / sampleRate);
    std::vector<bool> harmonic (spectrum.size(), false);
    harmonic[0] = true;

    for (size_t k = toneBin; k < spectrum.size(); k += toneBin)
        harmonic[k] = true;

    Aliasing result;
    double energy = 0.0;

    for (size_t k = 0; k < spectrum.size(); ++k)
        if (! harmonic[k])
        {
            energy += spectrum[k] * spectrum[k];
            result.largestDb = std::max (result.largestDb, toDb (spectrum[k]));
        }

    result.totalDb = 10.0 * std::log10 (std::max (energy, 1e-30));
    result.fundamentalDb = toDb (spectrum[toneBin]);
    return result;
}
} // namespace zerval::test
