/*
 * Holds the parameters to a written-out list of ids, names, ranges and start values, and checks
 * how values map onto the host's 0 to 1 travel. The list repeats the figures instead of taking
 * them from zerval::parameterTable, so a changed table entry fails here. Most tests look at a live
 * ZervalAudioProcessor; the one on skewed ranges builds them straight from the table with
 * zerval::makeRange.
 */
#include "helpers/EngineFixture.h"
#include "params/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
struct Expected
{
    const char* id;
    const char* name;
    float minimum, maximum, startValue;
    float interval; // 0 for continuous
    float centre; // value at normalised 0.5 (skewed floats), else NAN
    float skew; // 1 for linear
};

// Host order, names, ranges and start values as users and saved states know them.
const Expected expectedParameters[] = {
    { "band1id", "Low Pass Cutoff Frequency", 650, 22000, 22000, 0, 10000, 0.8394911f },
    { "band2id", "Low Shelf Cutoff Frequency", 80, 650, 500, 0, 350, 0.9276416f },
    { "band3id", "Band 1 Cutoff Frequency", 110, 850, 500, 0, 350, 0.6155775f },
    { "band4id", "Band 2 Cutoff Frequency", 500, 8000, 500, 0, 2000, 0.4306765f },
    { "band15d", "Band 3 Cutoff Frequency", 800, 18000, 800, 0, 2000, 0.2603284f },
    { "band6id", "High Shelf Cutoff Frequency", 800, 15000, 800, 0, 6000, 0.6899847f },
    { "band7id", "High Pass Cutoff Frequency", 50, 450, 50, 0, 200, 0.7066951f },
    { "band8id", "Low Shelf Gain", -12, 12, 0, 0.01f, NAN, 1 },
    { "band9id", "Band 1 Gain", -12, 12, 0, 0.01f, NAN, 1 },
    { "band10id", "Master Gain", -72, 12, 0, 0, 0, 4.496557f },
    { "band11id", "Scale Gain", -2, 2, 0, 0.01f, NAN, 1 },
    { "band12id", "Band 2 Gain", -12, 12, 0, 0.01f, NAN, 1 },
    { "band13id", "Band 3 Gain", -12, 12, 0, 0.01f, NAN, 1 },
    { "band14id", "High Shelf Gain", -12, 12, 0, 0.01f, NAN, 1 },
    { "button1id", "Low/High Pass Q", 0, 1, 1, 1, NAN, 1 },
    { "button2id", "Low Shelf Q", 0, 1, 1, 1, NAN, 1 },
    { "button3id", "Band 1 Q", 0, 1, 1, 1, NAN, 1 },
    { "button4id", "FLTR", 0, 1, 1, 1, NAN, 1 },
    { "button5id", "EQ", 0, 1, 1, 1, NAN, 1 },
    { "button6id", "Band 2 Q", 0, 1, 1, 1, NAN, 1 },
    { "button7id", "Band 3 Q", 0, 1, 1, 1, NAN, 1 },
    { "button8id", "High Shelf Q", 0, 1, 1, 1, NAN, 1 },
    { "dtype", "Distortion Type", 0, 2, 0, 1, NAN, 1 },
    { "oversampling", "Oversampling", 0, 2, 0, 1, NAN, 1 },
};
} // namespace

TEST (Parameters, HostSeesTheTableInOrderWithRangesAndStartValues)
{
    ZervalAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Must stop the test on a mismatch, because the loop uses the same index for the expected rows
    // and would run past their end.
    ASSERT_EQ (params.size(), 24);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE (e.id);
        // The processor's list holds the base class; ids and ranges exist from
        // RangedAudioParameter on.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getVersionHint(), 1);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.minimum);
        EXPECT_EQ (range.end, e.maximum);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        // The skew follows from the centre as log 0.5 / log ((centre - minimum) / (maximum -
        // minimum)). For band4id that is (2000 - 500) / 7500 = 0.2, giving 0.4307.
        EXPECT_NEAR (range.skew, e.skew, 1e-6 * e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (zerval::test::getParam (processor, e.id), e.startValue);

        // Linear rows carry NAN, which compares unequal to everything and would fail any check.
        if (! std::isnan (e.centre))
        {
            // The allowance is a thousandth of the centre, but at least 0.001, since the master
            // gain's centre is 0.
            EXPECT_NEAR (p->convertFrom0to1 (0.5f), e.centre, 1e-3f * std::max (1.0f, std::abs (e.centre)));
        }
    }
}

TEST (Parameters, SwitchesAndModeTakeOnlyWholeValues)
{
    ZervalAudioProcessor processor;

    for (auto* id : { "button1id", "button4id", "button8id", "dtype" })
    {
        auto* p = processor.getValueTreeState().getParameter (id);

        // 0.49 and 0.51 sit on either side of a switch's turning point. With three modes, 0.3
        // means 0.6 and has to land on 1.
        for (float normalised : { 0.0f, 0.1f, 0.3f, 0.49f, 0.51f, 0.7f, 0.99f, 1.0f })
        {
            p->setValueNotifyingHost (normalised);
            const float v = zerval::test::getParam (processor, id);
            EXPECT_EQ (v, std::round (v)) << id << " at " << normalised;
            EXPECT_GE (v, 0.0f);
            // The id becomes a juce::String because comparing two char pointers would compare
            // addresses.
            EXPECT_LE (v, juce::String (id) == "dtype" ? 2.0f : 1.0f);
        }
    }
}

TEST (Parameters, SkewedRangesPutTheCentreAtMidTravel)
{
    // The mapping a knob uses: the centre sits at mid-travel and the ends at 0 and 1.
    for (auto& info : zerval::parameterTable())
    {
        if (info.kind != zerval::ParameterKind::skewedFloat)
            continue;

        const auto range = zerval::makeRange (info);
        // A power function lies behind the mapping, so mid-travel is approximate. The ends are
        // exact, as 0 and 1 keep their value under any positive exponent.
        EXPECT_NEAR (range.convertTo0to1 (info.centre), 0.5f, 1e-6f) << info.id;
        EXPECT_EQ (range.convertTo0to1 (info.minimum), 0.0f) << info.id;
        EXPECT_EQ (range.convertTo0to1 (info.maximum), 1.0f) << info.id;
    }
}

TEST (Parameters, DeclaredDefaultsBelowTheRangeStartAtTheRangeStart)
{
    ZervalAudioProcessor processor;

    for (auto* id : { "band15d", "band6id" })
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        // Three views have to agree: the host's default, which is normalised so that 0 is the
        // range start, the value the parameter holds when new, and the default computed from the
        // table.
        EXPECT_EQ (p->getDefaultValue(), 0.0f) << id;
        EXPECT_EQ (zerval::test::getParam (processor, id), 800.0f) << id;
        EXPECT_EQ (zerval::effectiveDefault (*zerval::findParameter (id)), 800.0f) << id;
    }
}
