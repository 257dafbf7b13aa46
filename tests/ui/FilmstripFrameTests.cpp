/*
 * Checks how positions and levels become frame numbers in vertical picture strips, and how the
 * meter uses them. The first tests call the pure functions with edge values, NaN and out-of-range
 * input included. The later ones feed a meter reading by reading: it collects four, takes their
 * peak, turns that into a position and then into a frame. Its state lasts between readings, so
 * tests that need a clean count build a new meter.
 */
#include "qxvumeter.h"
#include "ui/FilmstripFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

using namespace zerval::ui;

TEST (KnobFrame, FollowsPositionTimes59TruncatedAndStopsAt58)
{
    struct Case
    {
        float position;
        int frame;
    };

    // A share of 1/59 is one frame, so 0.0169 * 59 = 0.997 still gives 0. The 0.001 added to 57/59
    // keeps float rounding from landing just under 57 and truncating to 56. NaN needs its own
    // path, because converting it to an int is undefined.
    const Case cases[] = {
        { 0.0f, 0 },
        { 0.5f, 29 }, // 29.5 truncated
        { 1.0f, 58 }, // 59 is never shown
        { 1.0f / 59.0f, 1 },
        { 0.0169f, 0 }, // just under 1/59
        { 57.0f / 59.0f + 0.001f, 57 },
        { 58.0f / 59.0f, 58 },
        { 0.99f, 58 },
        { -0.25f, 0 },
        { 1.5f, 58 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (knobFrameForPosition (c.position), c.frame) << "position " << c.position;
}

TEST (MeterFrame, RoundsPositionTimesFramesHalfToEven)
{
    struct Case
    {
        float position;
        int frames;
        int frame;
    };

    // Unlike the knob's, this index is rounded, and an exact half goes to the even neighbour: 2.5
    // gives 2 and 3.5 gives 4. The result is then held between 0 and the last frame, and zero
    // frames give index 0.
    const Case cases[] = {
        { 0.0f, 60, 0 },
        { 0.5f, 60, 30 },
        { 0.74f, 60, 44 }, // 44.4
        { 0.75f, 60, 45 },
        { 1.0f, 60, 59 }, // 60 is past the last frame
        { 2.0f, 60, 59 },
        { -0.1f, 60, 0 },
        { 2.5f / 60.0f, 60, 2 }, // exact half goes to the even frame
        { 3.5f / 60.0f, 60, 4 },
        { 0.3f, 1, 0 },
        { 0.5f, 0, 0 }, // no strip yet
        { std::numeric_limits<float>::infinity(), 60, 59 },
        { std::numeric_limits<float>::quiet_NaN(), 60, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (meterFrameForPosition (c.position, c.frames), c.frame)
            << "position " << c.position << " of " << c.frames;
}

TEST (MeterFrame, PeakIsTheLargestPositiveReadingAndCompressesByAFourthRoot)
{
    // The -2 has the largest magnitude but must lose, since the sign counts. NaN must not become
    // the peak or hide the 0.3.
    const float readings[] = { 0.3f, -2.0f, 0.1f, std::numeric_limits<float>::quiet_NaN() };
    EXPECT_EQ (peakOfReadings (readings, 4), 0.3f);

    // The peak starts from 0, so negative readings alone, or a count of zero, give 0.
    const float negatives[] = { -1.0f, -0.5f };
    EXPECT_EQ (peakOfReadings (negatives, 2), 0.0f);
    EXPECT_EQ (peakOfReadings (readings, 0), 0.0f);

    // Exact equality works because 1/16 and its fourth root 1/2 are both powers of two; 0.3 below
    // has to allow for rounding.
    EXPECT_EQ (meterPositionForPeak (1.0f / 16.0f), 0.5f);
    EXPECT_EQ (meterPositionForPeak (1.0f), 1.0f);
    EXPECT_EQ (meterPositionForPeak (0.0f), 0.0f);
    EXPECT_EQ (meterPositionForPeak (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (meterPositionForPeak (0.3f), (float) std::pow (0.3, 0.25));
}

namespace
{
/** A meter on a 60-frame strip of 4 × 3 frames. */
struct MeterFixture
{
    // 180 rows divided by 60 frames make each frame 3 high.
    MeterFixture() { meter.setImage (juce::Image (juce::Image::ARGB, 4, 180, true), 60); }

    // Returns the frame after the last reading. The meter keeps counting between calls, so four
    // readings may be split over several.
    int feed (std::initializer_list<float> readings)
    {
        for (float r : readings)
            meter.addToBuffer (r);

        return meter.getFrameIndex();
    }

    FilmstripMeter meter;
};
} // namespace

TEST (FilmstripMeter, ShowsThePeakOfEveryFourReadings)
{
    struct Case
    {
        std::vector<float> readings;
        int frame;
    };

    // The peak sits at different places among the four, so neither the first nor the last reading
    // alone could pass. For 0.3 the position is 0.74, and 0.74 * 60 = 44.4 gives 44.
    const Case cases[] = {
        { { 0.0f, 0.0f, 0.0f, 0.0f }, 0 },
        { { 0.0f, 0.0f, 0.0f, 1.0f / 16.0f }, 30 },
        { { 0.3f, 0.1f, 0.2f, 0.0f }, 44 },
        { { 1.0f, 0.0f, 0.0f, 0.0f }, 59 },
        { { 0.0f, 0.0f, 7.5f, 0.0f }, 59 },
        { { -1.0f, -0.5f, -0.2f, -4.0f }, 0 },
    };

    for (const auto& c : cases)
    {
        // A new meter for each case starts its count of four from zero.
        MeterFixture f;

        for (float r : c.readings)
            f.meter.addToBuffer (r);

        EXPECT_EQ (f.meter.getFrameIndex(), c.frame) << "case with frame " << c.frame;
    }
}

TEST (FilmstripMeter, FirstThreeReadingsAfterAnUpdateChangeNothing)
{
    MeterFixture f;
    EXPECT_EQ (f.feed ({ 0.0f, 0.0f, 0.0f, 1.0f / 16.0f }), 30);
    EXPECT_FLOAT_EQ (f.meter.getLevel(), 0.5f);

    EXPECT_EQ (f.feed ({ 1.0f }), 30);
    EXPECT_EQ (f.meter.getLevel(), 0.0f); // every reading first clears the level
    EXPECT_EQ (f.feed ({ 1.0f, 1.0f }), 30);
    EXPECT_EQ (f.feed ({ 0.0f }), 59); // the fourth reading updates, with the peak of all four

    // Readings from before an update do not carry over into the next one.
    EXPECT_EQ (f.feed ({ 0.0f, 0.0f, 0.0f, 0.0f }), 0);
}

TEST (FilmstripMeter, TakesItsSizeFromOneFrameAndStartsAtFrameZero)
{
    FilmstripMeter meter;
    EXPECT_EQ (meter.getWidth(), 0);
    EXPECT_EQ (meter.getHeight(), 0);

    // 9900 rows over 60 frames give a height of 165.
    meter.setImage (juce::Image (juce::Image::ARGB, 295, 9900, true), 60);
    EXPECT_EQ (meter.getFrameWidth(), 295);
    EXPECT_EQ (meter.getFrameHeight(), 165);
    EXPECT_EQ (meter.getWidth(), 295);
    EXPECT_EQ (meter.getHeight(), 165);
    EXPECT_EQ (meter.getFrameIndex(), 0);

    // An empty picture gives an empty meter that draws nothing.
    meter.setImage ({}, 60);
    EXPECT_EQ (meter.getWidth(), 0);
    EXPECT_EQ (meter.getHeight(), 0);
}

TEST (FilmstripMeter, PaintsTheChosenFrameOnly)
{
    // Each frame of a 3-frame strip is filled with its own colour.
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    // Three frames of 4 rows make the 12 rows of the strip.
    juce::Image strip (juce::Image::ARGB, 5, 12, true);
    {
        juce::Graphics g (strip);

        for (int i = 0; i < 3; ++i)
        {
            g.setColour (colours[i]);
            g.fillRect (0, i * 4, 5, 4);
        }
    }

    FilmstripMeter meter;
    meter.setImage (strip, 3);

    for (int frame : { 0, 1, 2 })
    {
        // Sets the frame straight from a position, without four readings. For frame 1 the position
        // 1/3 times 3 frames gives 1.
        meter.updateFrame ((float) frame / 3.0f);
        ASSERT_EQ (meter.getFrameIndex(), frame);

        // Starts out transparent, so a pixel the meter fails to paint differs from the expected
        // colour.
        juce::Image out (juce::Image::ARGB, 5, 4, true);
        juce::Graphics g (out);
        // Paints the component into the image without a window on screen.
        meter.paintEntireComponent (g, false);

        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ (out.getPixelAt (x, y), colours[frame])
                    << "frame " << frame << " at " << x << "," << y;
    }
}
