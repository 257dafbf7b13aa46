#include "dsp/ControlMapping.h"
#include "dsp/Engine.h"
#include "dsp/HalfBandDesign.h"
#include "dsp/Oversampler.h"
#include "measure/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

using namespace zerval::dsp;
using zerval::test::amplitudeSpectrum;
using zerval::test::fittingFrequency;
using zerval::test::toDb;

namespace
{
constexpr int fftLength = 1 << 15;

/** A sine through the oversampler up and straight down again, at the base rate. */
std::vector<double> roundTrip (int factor, double hz, double rate, std::vector<double>* upsampled = nullptr)
{
    Oversampler oversampler;
    oversampler.prepare (Engine::chunkSize);
    oversampler.setFactor (factor);
    const int warmUp = 4096, total = warmUp + fftLength;
    std::vector<double> out;
    std::vector<StereoSample> in ((size_t) Engine::chunkSize), up ((size_t) (Engine::chunkSize * factor)),
        down ((size_t) Engine::chunkSize);

    for (int start = 0; start < total; start += Engine::chunkSize)
    {
        for (int i = 0; i < Engine::chunkSize; ++i)
            in[(size_t) i] = splat (0.5 * std::sin (2.0 * M_PI * hz * (start + i) / rate));

        oversampler.upsample (in.data(), up.data(), Engine::chunkSize);
        oversampler.downsample (up.data(), down.data(), Engine::chunkSize);

        for (int i = 0; i < Engine::chunkSize && start >= warmUp; ++i)
            out.push_back (down[(size_t) i][0]);

        for (int i = 0; i < Engine::chunkSize * factor && upsampled != nullptr && start >= warmUp; ++i)
            upsampled->push_back (up[(size_t) i][0]);
    }

    return out;
}
} // namespace

TEST (Oversampling, HalfBandDesignsAreFlatToTwentyKilohertzAndDeepAboveTheBaseBand)
{
    // Frequencies as fractions of the higher rate; the first stage serves a base rate of 44.1 kHz.
    struct Case
    {
        const std::vector<double>& design;
        double passEdge, stopEdge, attenuationDb;
    };
    const Case cases[] = {
        { Oversampler::firstStageDesign(), 20000.0 / 88200.0, 24100.0 / 88200.0, 100.0 },
        { Oversampler::secondStageDesign(), 20000.0 / 176400.0, 68200.0 / 176400.0, 120.0 },
    };

    for (const auto& c : cases)
    {
        for (double f = 0.0; f <= c.passEdge; f += 0.0005)
            ASSERT_NEAR (halfBandMagnitudeDb (c.design, f), 0.0, 1e-6) << f;

        for (double f = c.stopEdge; f <= 0.5; f += 0.0005)
            ASSERT_LT (halfBandMagnitudeDb (c.design, f), -c.attenuationDb) << f;
    }
}

TEST (Oversampling, UpAndDownAgainIsFlatWithinATenthOfADecibelAndLeavesNoImages)
{
    constexpr double rate = 44100.0;

    for (int factor : { 2, 4 })
        for (double hz : { 20.0, 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 20000.0 })
        {
            SCOPED_TRACE (testing::Message() << factor << "x, " << hz << " Hz");
            const double tone = fittingFrequency (hz, rate, fftLength);
            std::vector<double> upsampled;
            const auto spectrum = amplitudeSpectrum (roundTrip (factor, tone, rate, &upsampled));
            const auto toneBin = (size_t) std::lround (tone * fftLength / rate);
            EXPECT_NEAR (toDb (spectrum[toneBin] / 0.5), 0.0, 0.1);

            // Upsampled: the tone and nothing else, its images above the base band included.
            const auto high = amplitudeSpectrum (upsampled);
            double largestOther = 0.0;
            for (size_t k = 1; k < high.size(); ++k)
                if (k + 1 < toneBin || k > toneBin + 1)
                    largestOther = std::max (largestOther, high[k]);

            EXPECT_LT (toDb (largestOther), toDb (0.5) - 100.0);
        }
}

namespace
{
/** The loud case: a −6 dBFS tone into five bands all at +12 dB (the shelves and peaks 1 and 2 at
    their default frequencies, peak 3 at 9 kHz, the high shelf at 8 kHz). */
ControlValues loudBands (Mode mode, int oversamplingChoice)
{
    ControlValues v;
    v.lowShelfGain = v.band1Gain = v.band2Gain = v.band3Gain = v.highShelfGain = 12.0f;
    v.band3Freq = 9000.0f;
    v.highShelfFreq = 8000.0f;
    v.mode = (float) mode;
    v.oversampling = (float) oversamplingChoice;
    return v;
}

/** A sine of the given amplitude through the engine (unit console responses), both channels; the
    left channel's output after `warmUp` samples. */
std::vector<double> sineThroughEngine (const ControlValues& values, double hz, double amplitude, double rate,
    int warmUp, int length)
{
    ConsoleResponses unity;
    unity.input = unity.output = { 1.0f };
    Engine engine;
    engine.prepare (rate, 2, unity);
    engine.setSettings (settingsFor (values, rate));

    std::vector<float> left ((size_t) (warmUp + length)), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = (float) (amplitude * std::sin (2.0 * M_PI * hz * (double) i / rate));

    float* channels[] = { left.data(), right.data() };
    engine.process (channels, 2, (int) left.size());
    return std::vector<double> (left.begin() + warmUp, left.end());
}

/** The spectrum's split into harmonics and aliases, for a steady tone through the engine. */
zerval::test::Aliasing aliasingThroughEngine (const ControlValues& values, double hz, double rate)
{
    const double tone = fittingFrequency (hz, rate, fftLength);
    const auto settled = sineThroughEngine (values, tone, 0.5, rate, 8192, fftLength);
    return zerval::test::aliasingOf (amplitudeSpectrum (settled), tone, rate);
}
} // namespace

TEST (Oversampling, ClassicAliasesBelowMinus60DbAt2xAndMinus90DbAt4xAcrossTheBand)
{
    // The loud case at 9 kHz, then a sweep of tones over the whole band with the same settings.
    // The hardest are the tones from 17 kHz up at 2x, which fold their strong 5th harmonic back
    // from just above the fast rate's Nyquist frequency (a 20 kHz tone's to 11.8 kHz): averaging
    // over one interval left them at −53 dB, which is why Classic averages over two at 2x as well.
    constexpr double rate = 44100.0;
    const std::pair<int, double> limits[] = { { 1, -60.0 }, { 2, -90.0 } };
    const double tones[] = { 9000.0, 20.0, 60.0, 200.0, 600.0, 1500.0, 3000.0, 5000.0, 7000.0, 9500.0,
        11000.0, 13000.0, 15000.0, 17000.0, 19000.0, 20000.0 };

    for (double hz : tones)
        for (const auto& [choice, limitDb] : limits)
            EXPECT_LT (aliasingThroughEngine (loudBands (Mode::classic, choice), hz, rate).largestDb, limitDb)
                << (1 << choice) << "x, " << hz << " Hz";
}

namespace
{
/** A quiet tone's complex gain through the engine, at one of its exact bins. */
std::complex<double> quietToneGain (const ControlValues& values, double hz, double rate)
{
    const int length = 8820; // 8820 samples hold a whole number of 5 Hz cycles
    const auto out = sineThroughEngine (values, hz, 1e-4, rate, 8192, length);
    std::complex<double> sum;
    for (int i = 0; i < length; ++i)
        sum += out[(size_t) i] * std::polar (1.0, -2.0 * M_PI * hz * i / rate);
    return sum / (0.5e-4 * length);
}
} // namespace

TEST (Oversampling, QuietSignalsFollowTheEqCurveOfNoOversamplingAtEveryFrequency)
{
    // A −80 dBFS tone stays on the curve's linear part, which the anti-aliased saturation passes
    // exactly: with all five bands at +12 dB, 2x and 4x match no oversampling in gain. (Not in
    // phase: the half-bands are recursive filters, which is what keeps the latency at 0.)
    constexpr double rate = 44100.0;

    for (Mode mode : { Mode::classic, Mode::console })
        for (double hz = 100.0; hz <= 20000.0; hz += 700.0)
        {
            const auto off = quietToneGain (loudBands (mode, 0), hz, rate);

            for (int choice : { 1, 2 })
            {
                const auto on = quietToneGain (loudBands (mode, choice), hz, rate);
                EXPECT_NEAR (toDb (std::abs (on) / std::abs (off)), 0.0, 0.001)
                    << "mode " << (int) mode << ", " << (1 << choice) << "x, " << hz << " Hz";
            }
        }
}
