/*
 * Checks filter coefficients by evaluating their magnitude response at chosen frequencies, without
 * running audio through them. Where a shape has gain, its decibels first become a linear factor in
 * bandGainFactor; the factor then goes into designBand with the shape, frequency, Q and rate, and
 * magnitudeDb reads the resulting coefficients. Two tests compare single frequencies with
 * closed-form values, and the last compares a sweep with exactMagnitudeDb, which works from the
 * band settings instead of the coefficients.
 */
#include "dsp/FilterDesign.h"
#include "measure/ExactResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using zerval::dsp::FilterShape;

TEST (FilterDesign, QSwitchGivesResonanceOrNone)
{
    struct Case
    {
        FilterShape shape;
        float q;
        double expectedDbAtCutoff;
    };
    // A second-order low-pass or high-pass has a gain equal to its Q at the cutoff, so the switch
    // can be read straight from the response: position 0 must give Q 3.1, about +9.8 dB, and
    // position 1 must give Q 0.5, about −6 dB.
    const Case cases[] = {
        { FilterShape::lowPass, zerval::dsp::qForSwitch (0.0f), 20.0 * std::log10 (3.1) },
        { FilterShape::highPass, zerval::dsp::qForSwitch (0.0f), 20.0 * std::log10 (3.1) },
        { FilterShape::lowPass, zerval::dsp::qForSwitch (1.0f), 20.0 * std::log10 (0.5) },
        { FilterShape::highPass, zerval::dsp::qForSwitch (1.0f), 20.0 * std::log10 (0.5) },
    };

    for (auto& c : cases)
    {
        const auto coeffs = zerval::dsp::designBand ({ c.shape, 1000.0f, c.q, 1.0f, 48000.0 });
        EXPECT_NEAR (zerval::dsp::magnitudeDb (coeffs, 1000.0, 48000.0), c.expectedDbAtCutoff, 0.05);
    }
}

TEST (FilterDesign, ScaleGainFlattensOrInvertsEveryBand)
{
    struct Case
    {
        float gainDb, scaleGain;
        double expectedPeakDb;
    };
    const Case cases[] = { { 12, 0, 12 }, { 12, -1, 0 }, { -9, -1, 0 }, { 12, -2, -12 }, { -6, -2, 6 },
        { 4, 2, 12 } };

    for (auto& c : cases)
    {
        // The scale is an offset from 1 that multiplies the decibels: 4 dB with a scale of 2
        // becomes 4 × 3 = 12 dB, −1 flattens any gain to 0 dB, and −2 flips its sign.
        const float factor = zerval::dsp::bandGainFactor (c.gainDb, 1.0f + c.scaleGain);
        const auto peak = zerval::dsp::designBand ({ FilterShape::peak, 1000.0f, 0.5f, factor, 48000.0 });
        EXPECT_NEAR (zerval::dsp::magnitudeDb (peak, 1000.0, 48000.0), c.expectedPeakDb, 1e-3);

        const auto shelf = zerval::dsp::designBand ({ FilterShape::lowShelf, 200.0f, 0.5f, factor, 48000.0 });
        // The shelf is read at 10 Hz, far below its 200 Hz corner, where it has almost reached its
        // plateau; hence the looser tolerance than for the peak, which is read at its centre.
        EXPECT_NEAR (zerval::dsp::magnitudeDb (shelf, 10.0, 48000.0), c.expectedPeakDb, 0.05);
    }

    // A gain of −100 dB counts as silence and gives exactly zero, while −99 dB is still a real
    // factor of about 1.1e-5.
    EXPECT_EQ (zerval::dsp::bandGainFactor (-100.0f, 1.0f), 0.0f);
    EXPECT_GT (zerval::dsp::bandGainFactor (-99.0f, 1.0f), 0.0f);
}

TEST (FilterDesign, EveryShapeAtItsExtremesIsWithinAThousandthOfADecibelOfTheExactDesign)
{
    // Each shape at the ends of its band's frequency range, with both Qs and the strongest boost
    // and cut (±12 dB times a scale of 3), over the whole band.
    struct Shape
    {
        FilterShape shape;
        float lowestHz, highestHz;
        bool hasGain;
    };
    const Shape shapes[] = { { FilterShape::lowPass, 650.0f, 22000.0f, false },
        { FilterShape::highPass, 50.0f, 450.0f, false }, { FilterShape::lowShelf, 80.0f, 650.0f, true },
        { FilterShape::peak, 110.0f, 18000.0f, true }, { FilterShape::highShelf, 800.0f, 15000.0f, true } };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& shape : shapes)
            for (float hz : { shape.lowestHz, shape.highestHz })
                for (float q : { 0.5f, 3.1f })
                    for (float db : { -12.0f, 12.0f })
                    {
                        const zerval::dsp::BandSettings band { shape.shape, hz, q,
                            shape.hasGain ? zerval::dsp::bandGainFactor (db, 3.0f) : 1.0f, rate };
                        const auto design = zerval::dsp::designBand (band);
                        double worst = 0.0;

                        // Steps of 2 % space the points evenly in pitch. The sweep ends just short
                        // of the Nyquist frequency, at about 21.6 kHz for a 44.1 kHz rate.
                        for (double f = 10.0; f < 0.49 * rate; f *= 1.02)
                            worst = std::max (worst, std::fabs (zerval::dsp::magnitudeDb (design, f, rate)
                                                                - zerval::test::exactMagnitudeDb (band, f)));

                        EXPECT_LT (worst, 0.001) << rate << " Hz rate, shape " << (int) shape.shape << ", "
                                                 << hz << " Hz, Q " << q << ", " << db << " dB";
                    }
}
