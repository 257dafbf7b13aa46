#include "dsp/FilterDesign.h"

#include <gtest/gtest.h>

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
        const float factor = zerval::dsp::bandGainFactor (c.gainDb, 1.0f + c.scaleGain);
        const auto peak = zerval::dsp::designBand ({ FilterShape::peak, 1000.0f, 0.5f, factor, 48000.0 });
        EXPECT_NEAR (zerval::dsp::magnitudeDb (peak, 1000.0, 48000.0), c.expectedPeakDb, 1e-3);

        const auto shelf = zerval::dsp::designBand ({ FilterShape::lowShelf, 200.0f, 0.5f, factor, 48000.0 });
        EXPECT_NEAR (zerval::dsp::magnitudeDb (shelf, 10.0, 48000.0), c.expectedPeakDb, 0.05);
    }

    EXPECT_EQ (zerval::dsp::bandGainFactor (-100.0f, 1.0f), 0.0f);
    EXPECT_GT (zerval::dsp::bandGainFactor (-99.0f, 1.0f), 0.0f);
}
