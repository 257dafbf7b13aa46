/*
 * Renders generated signals through whole processors and checks the output samples. The anonymous
 * namespace holds the measuring tools: a double-precision model of the chain, a sine-fit
 * distortion meter and a largest-step finder. The tests build a processor with its parameters,
 * stream a buffer through it in blocks, then compare with the model, with a second processor or
 * with a fixed limit. Order matters in them: the model reads its coefficients from a processor
 * that has already rendered, and a parameter set before the first block counts as a start value,
 * while one set later is a change on a running signal.
 */
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace zerval::test;

namespace
{
/** The band saturation in plain double precision. */
double exactShape (double x, double drive)
{
    // The gain is rounded to single precision before the double-precision maths starts, so k
    // carries a float's rounding error on purpose of the comparison and everything after it does
    // not.
    const auto k = (double) (float) (1.2589254117941673 * drive);
    const double a = std::tanh (x * k / 2.0);
    // As x grows, a tends to ±1, r to 1 / 1.0625 = 0.941 and the result to about ±0.636 / drive,
    // so a band can add only a bounded amount. For small x the drive cancels out and the slope
    // stays near 0.545.
    const double r = a / (1.0 + a * a / 16.0);
    return std::tanh (r) / (drive * 1.1559692208338124);
}

/** The whole chain for one channel in double precision, from the coefficients the processor
    designed: the model that the engine's output is held against. */
std::vector<double> doubleModel (ZervalAudioProcessor& processor, const juce::AudioBuffer<float>& in,
    int channel, bool highPass, bool lowPass, double drive)
{
    struct Section
    {
        // The five coefficients come first so that a brace list of five values fills them and
        // leaves the four history values at their zero defaults: each section starts from silence.
        double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run (double x)
        {
            // The coefficients are already divided by a0, and the feedback terms are subtracted,
            // so a1 and a2 keep the signs of the transfer function's denominator.
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The older value of each pair must be moved before the newer one is overwritten;
            // otherwise both delays would hold the same sample.
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };

    std::vector<Section> sections;
    for (int s = 0; s < zerval::dsp::numSections; ++s)
    {
        // This is a single snapshot for the whole signal, so the model only holds for a processor
        // that has rendered and whose parameters stayed put during that render.
        const auto& c = processor.getEngine().coefficientsInForce (s);
        sections.push_back ({ c.b0, c.b1, c.b2, c.a1, c.a2 });
    }

    std::vector<double> out ((size_t) in.getNumSamples());
    for (int i = 0; i < in.getNumSamples(); ++i)
    {
        double x = in.getSample (channel, i);
        if (highPass)
            x = sections[zerval::dsp::highPassSection].run (x);

        // The bands run in series, and each adds only the shaped difference between its filter's
        // output and its input. A flat band has a difference of zero and passes x on unchanged.
        // The loop relies on the section indices from low shelf to high shelf being exactly the EQ
        // bands.
        for (int s = zerval::dsp::lowShelfSection; s <= zerval::dsp::highShelfSection; ++s)
            x += exactShape (sections[(size_t) s].run (x) - x, drive);

        if (lowPass)
            x = sections[zerval::dsp::lowPassSection].run (x);

        out[(size_t) i] = x;
    }

    return out;
}

/** THD+N in dB of a sine at a known frequency: everything but the fitted sine, against the sine. */
double thdPlusNoiseDb (const juce::AudioBuffer<float>& out, int start, double frequencyHz, double sampleRate)
{
    // Least-squares fit of a·sin + b·cos + c (the basis is nearly orthogonal over whole periods).
    double ss = 0, sc = 0, s1 = 0, cc = 0, c1 = 0, n = 0, ys = 0, yc = 0, y1 = 0;
    // Starting late keeps the filters' settling out of the measurement. The range must not be
    // empty, or the determinant below is zero.
    for (int i = start; i < out.getNumSamples(); ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate;
        const double s = std::sin (w), c = std::cos (w), y = out.getSample (0, i);
        ss += s * s, sc += s * c, s1 += s, cc += c * c, c1 += c, n += 1;
        ys += y * s, yc += y * c, y1 += y;
    }

    // Solve the 3×3 normal equations by Cramer's rule.
    auto det3 = [] (double a, double b, double c, double d, double e, double f, double g, double h, double k)
    { return a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g); };
    // The matrix is symmetric, with rows (ss, sc, s1), (sc, cc, c1) and (s1, c1, n). Each unknown
    // below replaces its own column with the right-hand side (ys, yc, y1).
    const double d = det3 (ss, sc, s1, sc, cc, c1, s1, c1, n);
    const double a = det3 (ys, sc, s1, yc, cc, c1, y1, c1, n) / d;
    const double b = det3 (ss, ys, s1, sc, yc, c1, s1, y1, n) / d;
    const double k = det3 (ss, sc, ys, sc, cc, yc, s1, c1, y1) / d;

    double residual = 0, fundamental = 0;
    for (int i = start; i < out.getNumSamples(); ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate;
        // The constant k is left out of the fit but subtracted from the residual, so a DC offset
        // counts neither as signal nor as noise.
        const double fit = a * std::sin (w) + b * std::cos (w);
        residual += std::pow (out.getSample (0, i) - fit - k, 2.0);
        fundamental += fit * fit;
    }

    return 10.0 * std::log10 (residual / fundamental);
}

juce::AudioBuffer<float> silence (int numSamples, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // A JUCE buffer made from sizes alone has undefined contents, so it has to be cleared.
    buffer.clear();
    return buffer;
}

float largestStep (const juce::AudioBuffer<float>& b, int from, int to)
{
    float worst = 0;
    // Each step looks back one sample, so index 0 is skipped, and a range starting at 4700 also
    // includes the step from 4699.
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = juce::jmax (1, from); i < to; ++i)
            worst = juce::jmax (worst, std::abs (b.getSample (ch, i) - b.getSample (ch, i - 1)));
    return worst;
}

// Puts filters, shelves, a peak and the output gain to work at once. It leaves dtype out, so each
// test picks the mode itself.
const ParamSettings busySettings = { { "band1id", 9000.0f }, { "band7id", 90.0f }, { "band2id", 200.0f },
    { "band8id", 5.0f }, { "button2id", 0.0f }, { "band4id", 1200.0f }, { "band12id", 9.0f },
    { "band14id", -4.0f }, { "band10id", -3.0f } };
} // namespace

TEST (Engine, MatchesADoublePrecisionModelWithCleanLowResonancesAtHighRates)
{
    // A −6 dBFS 1 kHz sine through a resonant 80 Hz low shelf at −12 dB and a 60 Hz high-pass:
    // single-precision filter state made this −67 dB THD+N at 192 kHz.
    const ParamSettings settings = { { "band2id", 80.0f }, { "band8id", -12.0f }, { "button2id", 0.0f },
        { "band7id", 60.0f } };

    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        auto processor = makeProcessor (rate, 512, 2, settings);
        const auto in = sine (1000.0, rate, (int) rate, 2, 0.5f);
        const auto out = render (*processor, in, 512);
        // The flags have to match the path these settings produce: band7id at 60 Hz brings the
        // high-pass in, and nothing here asks for a low-pass.
        const auto model = doubleModel (*processor, in, 0, true, false, 1.0);

        double worst = 0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (out.getSample (0, i) - model[(size_t) i]));

        EXPECT_LT (worst, 1e-6) << rate << " Hz";
        // The second half is half a second at every rate, which is 500 whole periods of 1 kHz, as
        // the fit wants. −110 dB means a residual of 1e-11 of the sine's power.
        EXPECT_LT (thdPlusNoiseDb (out, out.getNumSamples() / 2, 1000.0, rate), -110.0) << rate << " Hz";
    }
}

TEST (Engine, AnyCallPatternGivesTheSameBitsEvenBeyondThePreparedSize)
{
    // Prepared for 64: the 4096-sample calls are longer than the host announced.
    const auto in = noise (12000, 2, 0.7f, 7);

    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        auto settings = busySettings;
        auto reference = makeProcessor (48000.0, 64, 2, { { "dtype", mode } });
        for (auto& [id, value] : settings)
            setParam (*reference, id, value);
        const auto expected = render (*reference, in, 64);

        for (int blockSize : { 1, 7, 4096, 0 })
        {
            auto processor = makeProcessor (48000.0, 64, 2, { { "dtype", mode } });
            for (auto& [id, value] : settings)
                setParam (*processor, id, value);

            juce::AudioBuffer<float> out (in);
            juce::MidiBuffer midi;
            // Seeding with the block size makes the random call sizes the same on each run, so a
            // failure can be repeated.
            juce::Random random (blockSize);

            for (int start = 0; start < out.getNumSamples();)
            {
                // 0 stands for random call sizes from 1 to 3000.
                const int size = blockSize > 0 ? blockSize : random.nextInt ({ 1, 3000 });
                // The last call is cut to what remains: calls of 7 leave 2 of the 12000 samples,
                // and calls of 4096 leave 3808.
                const int n = juce::jmin (size, out.getNumSamples() - start);
                // The view points into out's own channels, so processBlock writes its result
                // straight back there.
                juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
                processor->processBlock (view, midi);
                start += n;
            }

            EXPECT_EQ (maxAbsDifference (out, expected), 0.0f)
                << "mode " << mode << ", calls of " << blockSize;
        }
    }
}

TEST (Engine, NonFiniteAndHugeSamplesNeverStickInAnyMode)
{
    // The last value is finite, but its square is far beyond the range of a float, so a check of
    // the input alone for NaN and infinity would not cover it.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), 1e37f };
    const double rate = 48000.0;
    const int at = 4800, recovered = at + 4800; // 100 ms later

    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        auto settings = busySettings;
        const auto clean = sine (440.0, rate, 24000, 2, 0.3f);
        auto reference = makeProcessor (rate, 256, 2, { { "dtype", mode } });
        for (auto& [id, value] : settings)
            setParam (*reference, id, value);
        const auto expected = render (*reference, clean, 256);

        for (float sample : bad)
        {
            auto processor = makeProcessor (rate, 256, 2, { { "dtype", mode } });
            for (auto& [id, value] : settings)
                setParam (*processor, id, value);

            auto in = clean;
            // Only the left channel is hit, but both channels are compared below.
            in.setSample (0, at, sample);
            const auto out = render (*processor, in, 256);

            EXPECT_TRUE (allFinite (out)) << "mode " << mode << ", " << sample;
            EXPECT_TRUE (std::isfinite (processor->getMeterLevel().load()));

            float late = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = recovered; i < out.getNumSamples(); ++i)
                    late = juce::jmax (late, std::abs (out.getSample (ch, i) - expected.getSample (ch, i)));

            // jmax ignores a NaN difference, because a comparison with NaN is false; the allFinite
            // check above is what catches that case.
            EXPECT_LT (late, 1e-4f) << "mode " << mode << ", " << sample;
            // Guards against a match between two outputs that have both gone quiet.
            EXPECT_GT (out.getRMSLevel (0, recovered, out.getNumSamples() - recovered), 0.05f);
        }
    }
}

TEST (Engine, AStageComingBackIntoThePathStartsFromSilence)
{
    struct Case
    {
        const char* what;
        // The three sets are applied in turn to one processor: stage in the path, out of it, and
        // in again.
        ParamSettings before, away, back;
    };
    const Case cases[] = {
        { "console mode", { { "dtype", 2.0f } }, { { "dtype", 1.0f } }, { { "dtype", 2.0f } } },
        { "low-pass", { { "band1id", 5000.0f } }, { { "band1id", 22000.0f } }, { { "band1id", 5000.0f } } },
        { "high-pass", { { "band7id", 400.0f }, { "button1id", 0.0f } }, { { "button4id", 0.0f } },
            { { "button4id", 1.0f } } },
        { "EQ section", { { "band8id", 12.0f }, { "button2id", 0.0f } }, { { "button5id", 0.0f } },
            { { "button5id", 1.0f } } },
    };

    for (auto& c : cases)
    {
        auto processor = makeProcessor (48000.0, 256, 2, c.before);
        // Loud noise fills the stage's memory, so anything it kept would be heard later.
        render (*processor, noise (24000, 2, 0.9f), 256);

        for (auto& [id, value] : c.away)
            setParam (*processor, id, value);
        // Half a second of silence lets the rest of the chain die away, so output after the return
        // can only come from the returning stage.
        render (*processor, silence (24000), 256);

        for (auto& [id, value] : c.back)
            setParam (*processor, id, value);
        const auto out = render (*processor, silence (24000), 256);

        EXPECT_LT (out.getMagnitude (0, out.getNumSamples()), 1e-6f) << c.what;
    }
}

TEST (Engine, ModeAndSectionSwitchesOnARunningSignalDoNotStep)
{
    struct Case
    {
        const char* what;
        ParamSettings before, after;
    };
    const Case cases[] = {
        { "digital to console", { { "dtype", 1.0f } }, { { "dtype", 2.0f } } },
        { "console to classic", { { "dtype", 2.0f } }, { { "dtype", 0.0f } } },
        { "EQ off", { { "band4id", 1000.0f }, { "band12id", 12.0f } }, { { "button5id", 0.0f } } },
        { "low-pass on", {}, { { "band1id", 2000.0f }, { "button1id", 0.0f } } },
    };

    const double rate = 48000.0;
    const auto in = sine (1000.0, rate, 9600, 2, 0.5f);

    for (auto& c : cases)
    {
        auto processor = makeProcessor (rate, 480, 2, c.before);
        auto head = in;
        // Both halves are views of head, so the processed signal stays contiguous and the step
        // across sample 4800 can be measured.
        juce::AudioBuffer<float> first (head.getArrayOfWritePointers(), 2, 0, 4800);
        juce::AudioBuffer<float> second (head.getArrayOfWritePointers(), 2, 4800, 4800);
        juce::MidiBuffer midi;

        for (int start = 0; start < 4800; start += 480)
        {
            juce::AudioBuffer<float> view (first.getArrayOfWritePointers(), 2, start, 480);
            processor->processBlock (view, midi);
        }

        const float before = largestStep (head, 2400, 4800);

        for (auto& [id, value] : c.after)
            setParam (*processor, id, value);

        for (int start = 0; start < 4800; start += 480)
        {
            juce::AudioBuffer<float> view (second.getArrayOfWritePointers(), 2, start, 480);
            processor->processBlock (view, midi);
        }

        const float after = largestStep (head, 7200, 9600);
        // Covers 100 samples before the switch and 25 ms after it. A 1 kHz sine of amplitude 0.5
        // steps by at most 0.0654 at 48 kHz, which would make the limit about 0.074.
        const float across = largestStep (head, 4700, 6000);

        // Across the switch the signal moves no faster than a 1 kHz sine at the louder of the two
        // levels does.
        EXPECT_LE (across, 1.1f * juce::jmax (before, after) + 0.002f) << c.what;
    }
}

TEST (Engine, RestoredStateStartsAtItsGainWithoutARamp)
{
    ZervalAudioProcessor quiet;
    setParam (quiet, "band10id", -40.0f);
    const auto blob = stateOf (quiet);
    const auto loud = sine (100.0, 48000.0, 4800, 2, 1.0f);

    // A plug-in wrapper prepares first and restores afterwards; a host may also restore a running
    // instance. Either way the first 10 ms are already at −40 dB (0.01), not ramping down from 0 dB.
    for (bool running : { false, true })
    {
        auto processor = makeProcessor (48000.0, 512, 2);
        if (running)
            render (*processor, loud, 512);

        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        const auto out = render (*processor, loud, 512);
        // 480 samples are one full period of the 100 Hz sine, so its peak of 1.0 falls inside the
        // window and must come out near 0.01.
        EXPECT_LE (out.getMagnitude (0, 480), 0.0101f) << (running ? "running" : "just prepared");
    }

    // Any change before the first block counts as a start value too.
    auto processor = makeProcessor (48000.0, 512, 2);
    setParam (*processor, "band10id", -40.0f);
    EXPECT_LE (render (*processor, loud, 512).getMagnitude (0, 480), 0.0101f);
}

TEST (Engine, ResetClearsTheSignalAndTheTailCoversTheRinging)
{
    // A resonant high-pass just above its on frequency rings longest.
    auto processor = makeProcessor (48000.0, 512, 2,
        { { "band7id", 52.0f }, { "button1id", 0.0f }, { "band8id", 12.0f }, { "band2id", 80.0f },
            { "button2id", 0.0f }, { "dtype", 2.0f } });
    juce::AudioBuffer<float> impulse (2, 48000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    const auto out = render (*processor, impulse, 512);
    const int tail = (int) std::ceil (processor->getTailLengthSeconds() * 48000.0);
    // The tail has to end within the one-second buffer. What follows it must be 80 dB below the
    // peak.
    EXPECT_LT (out.getMagnitude (tail, out.getNumSamples() - tail), 1e-4f * out.getMagnitude (0, tail));

    render (*processor, noise (4800, 2, 1.0f), 512);
    processor->reset();
    // The limit is exactly zero: after reset no trace of the noise may remain, although the
    // resonant settings are still in force.
    EXPECT_EQ (render (*processor, silence (4800), 512).getMagnitude (0, 4800), 0.0f);
}
