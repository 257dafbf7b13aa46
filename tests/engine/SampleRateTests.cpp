#include "ConsoleResponseCapture.h"
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>

namespace
{
/** Runs what a host does at a rate: prepare, then a few blocks of a tone. A rate that hangs
    the engine fails the test after a minute instead of holding the suite for ever. */
struct RateRun
{
    bool preparedForRendering = false;
    juce::AudioBuffer<float> input, output;
};

RateRun runAt (double rate)
{
    auto work = std::async (std::launch::async,
        [rate]
        {
            RateRun run;
            ZervalAudioProcessor processor;
            processor.setPlayConfigDetails (2, 2, rate, 256);
            zerval::test::setParam (processor, "band10id", -12.0f);
            processor.prepareToPlay (rate, 256);
            run.preparedForRendering = processor.prepareForOfflineRendering (rate, 256);
            run.input = zerval::test::noise (4096, 2, 0.25f, 3);
            run.output = zerval::test::render (processor, run.input, 256);
            return run;
        });

    if (work.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
    {
        std::fprintf (stderr, "preparing at %g Hz did not finish within a minute\n", rate);
        std::fflush (stderr);
        std::_Exit (1);
    }

    return work.get();
}
} // namespace

// Outside 8 kHz..768 kHz the engine is left unprepared and the audio passes through unchanged;
// no rate hangs, asserts or produces non-finite output.
TEST (SampleRates, RatesOutsideTheEnginesRangeAreRefusedWithoutHangingOrAsserting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double rate;
        bool supported;
    };
    const Case cases[] = {
        { 0.0, false },
        { 1.0, false },
        { 100.0, false },
        { -48000.0, false },
        { 7999.0, false },
        { 4.0e9, false },
        { 768001.0, false },
        { nan, false },
        { inf, false },
        { -inf, false },
        { 8000.0, true },
        { 44100.0, true },
        { 768000.0, true },
    };

    for (const auto& c : cases)
    {
        const auto run = runAt (c.rate);
        EXPECT_EQ (run.preparedForRendering, c.supported) << c.rate;
        EXPECT_TRUE (zerval::test::allFinite (run.output)) << c.rate;

        if (c.supported)
            EXPECT_GT (zerval::test::maxAbsDifference (run.input, run.output), 1e-3f) << c.rate;
        else
            EXPECT_EQ (zerval::test::maxAbsDifference (run.input, run.output), 0.0f) << c.rate;
    }
}

TEST (SampleRates, ARefusedRateAfterAGoodOneStopsTheEngineUntilTheNextGoodOne)
{
    auto processor = zerval::test::makeProcessor (48000.0, 256, 2, { { "band10id", -12.0f } });
    const auto input = zerval::test::noise (2048, 2, 0.25f, 5);

    processor->prepareToPlay (0.0, 256);
    EXPECT_EQ (zerval::test::maxAbsDifference (input, zerval::test::render (*processor, input, 256)), 0.0f);

    EXPECT_TRUE (processor->prepareForOfflineRendering (48000.0, 256));
    EXPECT_GT (zerval::test::maxAbsDifference (input, zerval::test::render (*processor, input, 256)), 1e-3f);
}

TEST (SampleRates, ConsoleResponsesOfUnsupportedRatesAreThoseOfTheNearestSupportedOne)
{
    EXPECT_EQ (zerval::consoleResponsesFor (0.0)->input, zerval::consoleResponsesFor (8000.0)->input);
    EXPECT_EQ (zerval::consoleResponsesFor (4.0e9)->input, zerval::consoleResponsesFor (768000.0)->input);
}

// A host trying one rate after another must not grow the cache for ever.
TEST (SampleRates, TheConsoleResponseCacheKeepsOnlyTheLatestRates)
{
    for (int i = 0; i < 12; ++i)
        zerval::consoleResponsesFor (40000.0 + 1000.0 * i);

    const auto rates = zerval::cachedConsoleResponseRates();
    ASSERT_EQ (rates.size(), zerval::maxCachedRates);
    EXPECT_EQ (rates.front(), 51000.0);

    // Asking again for a cached rate gives the same responses and makes it the newest.
    const auto kept = zerval::consoleResponsesFor (49000.0);
    EXPECT_EQ (zerval::consoleResponsesFor (49000.0), kept);
    EXPECT_EQ (zerval::cachedConsoleResponseRates().front(), 49000.0);
    EXPECT_EQ (zerval::cachedConsoleResponseRates().size(), zerval::maxCachedRates);
}

// A rate whose responses left the cache gets them again bit for bit, and the processor sounds
// exactly as it did before they left.
TEST (SampleRates, ResponsesComputedAgainAfterLeavingTheCacheAreIdentical)
{
    constexpr double rate = 44100.0;
    const auto input = zerval::test::noise (4096, 2, 0.25f, 7);
    const auto renderConsole = [&input]
    {
        auto processor =
            zerval::test::makeProcessor (rate, 256, 2, { { "dtype", 2.0f }, { "band10id", -3.0f } });
        return zerval::test::render (*processor, input, 256);
    };

    const auto first = zerval::consoleResponsesFor (rate);
    const auto firstInput = first->input;
    const auto firstOutput = first->output;
    const auto firstRender = renderConsole();

    for (size_t i = 0; i <= zerval::maxCachedRates; ++i)
        zerval::consoleResponsesFor (96000.0 + 1000.0 * (double) i);

    const auto rates = zerval::cachedConsoleResponseRates();
    ASSERT_EQ (std::find (rates.begin(), rates.end(), rate), rates.end());

    const auto again = zerval::consoleResponsesFor (rate);
    EXPECT_NE (again, first);
    EXPECT_EQ (again->input, firstInput);
    EXPECT_EQ (again->output, firstOutput);
    EXPECT_EQ (zerval::test::maxAbsDifference (renderConsole(), firstRender), 0.0f);
}
