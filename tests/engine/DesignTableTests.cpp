#include "dsp/FilterDesign.h"
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

using zerval::dsp::FilterShape;
using zerval::test::makeProcessor;

namespace
{
using Coeffs = juce::dsp::IIR::Coefficients<float>;

void expectSameCoefficients (const std::array<float, 5>& actual, const Coeffs& expected, const char* what)
{
    ASSERT_EQ (expected.coefficients.size(), 5) << what;

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (actual[(size_t) i], expected.coefficients[i]) << what << " coefficient " << i;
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

TEST (FilterDesign, EveryBandEqualsJuceRecipeWithItsQGainAndScale)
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

        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::lowPassSection),
            *Coeffs::makeLowPass (r, v ("band1id"), q ("button1id")), "low-pass");
        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::highPassSection),
            *Coeffs::makeHighPass (r, v ("band7id"), q ("button1id")), "high-pass");
        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::lowShelfSection),
            *Coeffs::makeLowShelf (r, v ("band2id"), q ("button2id"), g ("band8id")), "low shelf");
        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::peak1Section),
            *Coeffs::makePeakFilter (r, v ("band3id"), q ("button3id"), g ("band9id")), "band 1");
        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::peak2Section),
            *Coeffs::makePeakFilter (r, v ("band4id"), q ("button6id"), g ("band12id")), "band 2");
        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::peak3Section),
            *Coeffs::makePeakFilter (r, v ("band15d"), q ("button7id"), g ("band13id")), "band 3");
        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::highShelfSection),
            *Coeffs::makeHighShelf (r, v ("band6id"), q ("button8id"), g ("band14id")), "high shelf");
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

        const auto expected = Coeffs::makeLowPass (rate, (float) (0.45 * rate), 3.1f);
        expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::lowPassSection),
            *expected, "limited low-pass");
    }

    // From 44100 Hz up the frequencies are used as set, even close to the Nyquist frequency.
    auto processor = makeProcessor (44100.0, 64, 2, { { "band1id", 21000.0f } });
    runOneBlock (*processor);
    expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::lowPassSection),
        *Coeffs::makeLowPass (44100.0, 21000.0f, 0.5f), "44.1k");
    EXPECT_EQ (zerval::dsp::limitFrequencyForRate (21000.0f, 44100.0), 21000.0f);
    EXPECT_EQ (zerval::dsp::limitFrequencyForRate (21000.0f, 32000.0), 14400.0f);
}

TEST (FilterDesign, ParameterChangesGlideToTheExactNewDesignWithinTwentyMilliseconds)
{
    auto processor = makeProcessor (48000.0, 64, 2, { { "dtype", 1.0f }, { "band9id", 12.0f } });
    const auto gain = std::pow (10.0f, 0.6f);
    const auto before = Coeffs::makePeakFilter (48000.0, 500.0f, 0.5f, gain);
    const auto after = Coeffs::makePeakFilter (48000.0, 700.0f, 0.5f, gain);
    runOneBlock (*processor);
    expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::peak1Section), *before,
        "start");

    // The next block starts moving: in between the design is neither the old nor the new one.
    zerval::test::setParam (*processor, "band3id", 700.0f);
    runOneBlock (*processor);
    const auto moving = processor->getEngine().coefficientsInForce (zerval::dsp::peak1Section);
    EXPECT_NE (moving[1], before->coefficients[1]);
    EXPECT_NE (moving[1], after->coefficients[1]);

    // 20 ms is 960 samples: fifteen blocks of 64 get there, and it is exactly the new design.
    for (int block = 0; block < 15; ++block)
        runOneBlock (*processor);

    expectSameCoefficients (processor->getEngine().coefficientsInForce (zerval::dsp::peak1Section), *after,
        "end");
}
