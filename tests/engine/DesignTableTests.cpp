#include "dsp/FilterDesign.h"
#include "helpers/EngineFixture.h"
#include "measure/ExactResponse.h"

#include <gtest/gtest.h>

using zerval::dsp::FilterShape;
using zerval::test::makeProcessor;

namespace
{
/** The response of the coefficients a section runs is that of the exact design of `band`, within
    a thousandth of a decibel from 10 Hz to just below the Nyquist frequency. */
void expectExactResponse (const zerval::dsp::BiquadCoefficients& c, const zerval::dsp::BandSettings& band,
    const char* what)
{
    const zerval::dsp::RawCoefficients raw { c.b0, c.b1, c.b2, 1.0, c.a1, c.a2 };
    double worst = 0.0;

    for (double f = 10.0; f < 0.49 * band.sampleRate; f *= 1.02)
        worst = std::max (worst, std::fabs (zerval::dsp::magnitudeDb (raw, f, band.sampleRate)
                                            - zerval::test::exactMagnitudeDb (band, f)));

    EXPECT_LT (worst, 0.001) << what;
}

/** Two designs are the same to within rounding: a glide ends exactly on its target. */
void expectSameDesign (const zerval::dsp::BiquadCoefficients& a, const zerval::dsp::BiquadCoefficients& b,
    const char* what)
{
    EXPECT_EQ (a, b) << what;
}

/** Runs one block so that the processor designs its filters. */
void runOneBlock (ZervalAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

struct DesignCase
{
    double rate;
    float lowPass, highPass, lowShelf, band1, band2, band3, highShelf;
    float gains[5]; // low shelf, band 1, band 2, band 3, high shelf
    float scaleGain;
    float switches[7]; // filter Q, low shelf, band 1, band 2, band 3, high shelf Q, unused
};
} // namespace

TEST (FilterDesign, EveryBandRunsTheExactDesignOfItsFrequencyQGainAndScale)
{
    const DesignCase cases[] = {
        { 44100.0, 21000, 60, 100, 300, 2500, 9000, 12000, { 12, -12, 6, -6, 3 }, 0, { 1, 1, 1, 1, 1, 1 } },
        { 48000.0, 5000, 300, 650, 850, 8000, 18000, 800, { -7, 4, 0, 12, -12 }, -2, { 0, 0, 1, 0, 1, 0 } },
        { 96000.0, 650, 450, 80, 110, 500, 800, 15000, { 1, 2, 3, 4, 5 }, 1.5f, { 0, 1, 0, 1, 0, 1 } },
        { 192000.0, 22000, 50, 350, 350, 2000, 2000, 6000, { 12, 12, 12, 12, 12 }, 2, { 1, 0, 0, 0, 0, 0 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto processor = makeProcessor (c.rate, 64, 2,
            { { "band1id", c.lowPass }, { "band7id", c.highPass }, { "band2id", c.lowShelf },
                { "band3id", c.band1 }, { "band4id", c.band2 }, { "band15d", c.band3 },
                { "band6id", c.highShelf }, { "band8id", c.gains[0] }, { "band9id", c.gains[1] },
                { "band12id", c.gains[2] }, { "band13id", c.gains[3] }, { "band14id", c.gains[4] },
                { "band11id", c.scaleGain }, { "button1id", c.switches[0] }, { "button2id", c.switches[1] },
                { "button3id", c.switches[2] }, { "button6id", c.switches[3] },
                { "button7id", c.switches[4] }, { "button8id", c.switches[5] } });
        runOneBlock (*processor);

        // Expectations from the values the parameters really hold (a host round trip may nudge them).
        auto v = [&processor] (const char* id) { return zerval::test::getParam (*processor, id); };
        auto q = [&v] (const char* id) { return v (id) == 0.0f ? 3.1f : 0.5f; };
        const float scale = 1.0f + v ("band11id");
        auto g = [&v, scale] (const char* id) { return std::pow (10.0f, 0.05f * scale * v (id)); };
        const auto r = c.rate;
        const auto& engine = processor->getEngine();

        expectExactResponse (engine.coefficientsInForce (zerval::dsp::lowPassSection),
            { FilterShape::lowPass, v ("band1id"), q ("button1id"), 1.0f, r }, "low-pass");
        expectExactResponse (engine.coefficientsInForce (zerval::dsp::highPassSection),
            { FilterShape::highPass, v ("band7id"), q ("button1id"), 1.0f, r }, "high-pass");
        expectExactResponse (engine.coefficientsInForce (zerval::dsp::lowShelfSection),
            { FilterShape::lowShelf, v ("band2id"), q ("button2id"), g ("band8id"), r }, "low shelf");
        expectExactResponse (engine.coefficientsInForce (zerval::dsp::peak1Section),
            { FilterShape::peak, v ("band3id"), q ("button3id"), g ("band9id"), r }, "band 1");
        expectExactResponse (engine.coefficientsInForce (zerval::dsp::peak2Section),
            { FilterShape::peak, v ("band4id"), q ("button6id"), g ("band12id"), r }, "band 2");
        expectExactResponse (engine.coefficientsInForce (zerval::dsp::peak3Section),
            { FilterShape::peak, v ("band15d"), q ("button7id"), g ("band13id"), r }, "band 3");
        expectExactResponse (engine.coefficientsInForce (zerval::dsp::highShelfSection),
            { FilterShape::highShelf, v ("band6id"), q ("button8id"), g ("band14id"), r }, "high shelf");
        EXPECT_NEAR (v ("band6id"), c.highShelf, 0.01f * c.highShelf);
    }
}

TEST (FilterDesign, LowRatesLimitFrequenciesAndNeverGoSilent)
{
    // Every rate designs its filters; below 44100 Hz the frequencies stay under 0.45 × the rate.
    for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        auto processor = makeProcessor (rate, 256, 2,
            { { "band1id", 21000.0f }, { "band6id", 15000.0f }, { "band15d", 18000.0f },
                { "band14id", 12.0f }, { "band13id", -12.0f }, { "band11id", 2.0f }, { "button1id", 0.0f },
                { "dtype", 1.0f } });
        const auto in = zerval::test::sine (100.0, rate, (int) rate, 2, 0.25f);
        const auto out = zerval::test::render (*processor, in, 256);

        EXPECT_TRUE (zerval::test::allFinite (out));
        EXPECT_GT (out.getRMSLevel (0, out.getNumSamples() / 2, out.getNumSamples() / 2), 0.01f);

        expectExactResponse (processor->getEngine().coefficientsInForce (zerval::dsp::lowPassSection),
            { FilterShape::lowPass, (float) (0.45 * rate), 3.1f, 1.0f, rate }, "limited low-pass");
    }

    // From 44100 Hz up the frequencies are used as set, even close to the Nyquist frequency.
    auto processor = makeProcessor (44100.0, 64, 2, { { "band1id", 21000.0f } });
    runOneBlock (*processor);
    expectExactResponse (processor->getEngine().coefficientsInForce (zerval::dsp::lowPassSection),
        { FilterShape::lowPass, 21000.0f, 0.5f, 1.0f, 44100.0 }, "44.1k");
    EXPECT_EQ (zerval::dsp::limitFrequencyForRate (21000.0f, 44100.0), 21000.0f);
    EXPECT_EQ (zerval::dsp::limitFrequencyForRate (21000.0f, 32000.0), 14400.0f);
}

TEST (FilterDesign, ParameterChangesGlideToTheExactNewDesignWithinTwentyMilliseconds)
{
    auto processor = makeProcessor (48000.0, 64, 2, { { "dtype", 1.0f }, { "band9id", 12.0f } });
    const auto gain = zerval::dsp::bandGainFactor (12.0f, 1.0f);
    const auto designOf = [gain] (float hz)
    {
        const auto raw = zerval::dsp::designBand ({ FilterShape::peak, hz, 0.5f, gain, 48000.0 });
        const double a0Inverse = 1.0 / raw[3];
        return zerval::dsp::BiquadCoefficients { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse,
            raw[4] * a0Inverse, raw[5] * a0Inverse };
    };
    // From the values the parameters really hold: the skewed range may nudge them.
    const auto before = designOf (zerval::test::getParam (*processor, "band3id"));
    runOneBlock (*processor);
    expectSameDesign (processor->getEngine().coefficientsInForce (zerval::dsp::peak1Section), before,
        "start");

    // The next block starts moving: in between the design is neither the old nor the new one.
    zerval::test::setParam (*processor, "band3id", 700.0f);
    const auto after = designOf (zerval::test::getParam (*processor, "band3id"));
    runOneBlock (*processor);
    const auto moving = processor->getEngine().coefficientsInForce (zerval::dsp::peak1Section);
    EXPECT_NE (moving.b1, before.b1);
    EXPECT_NE (moving.b1, after.b1);

    // 20 ms is 960 samples: fifteen blocks of 64 get there, and it is exactly the new design.
    for (int block = 0; block < 15; ++block)
        runOneBlock (*processor);

    expectSameDesign (processor->getEngine().coefficientsInForce (zerval::dsp::peak1Section), after, "end");
}
