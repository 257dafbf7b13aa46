#include "helpers/EngineFixture.h"
#include "measure/Spectrum.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int fftLength = 1 << 15;

/** The loud case through the processor with its own console responses: a −6 dBFS tone, all five
    band gains at +12 dB, peak 3 at 9 kHz and the high shelf at 8 kHz. */
Aliasing aliasingThroughProcessor (float mode, float oversampling, double hz)
{
    auto processor = makeProcessor (rate, 512, 2,
        { { "band8id", 12.0f }, { "band9id", 12.0f }, { "band12id", 12.0f }, { "band13id", 12.0f },
            { "band14id", 12.0f }, { "band15d", 9000.0f }, { "band6id", 8000.0f }, { "dtype", mode },
            { "oversampling", oversampling } });
    const double tone = fittingFrequency (hz, rate, fftLength);
    const int warmUp = 16384;
    juce::AudioBuffer<float> in (2, warmUp + fftLength);
    for (int i = 0; i < in.getNumSamples(); ++i)
        in.setSample (0, i, (float) (0.5 * std::sin (2.0 * M_PI * tone * i / rate)));
    in.copyFrom (1, 0, in, 0, 0, in.getNumSamples());

    const auto out = render (*processor, in, 512);
    std::vector<double> settled (out.getReadPointer (0) + warmUp,
        out.getReadPointer (0) + out.getNumSamples());
    return aliasingOf (amplitudeSpectrum (settled), tone, rate);
}
} // namespace

TEST (Oversampling, ClassicAndConsoleAliasFarLessAt2xAnd4x)
{
    // The largest aliased component of the loud case, in dBFS: both modes meet the aim of −60 dB
    // at 2x and −90 dB at 4x. Console drives its curve about seven times harder, so that at 4x its
    // 19th and 21st harmonics pass the fast rate's Nyquist frequency at nearly the level a square
    // wave has there: averaging over one interval took only about 24 dB off them and ended 5 dB
    // short of the aim, which is why 4x averages over two.
    struct Case
    {
        float mode, choice;
        double limitDb;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, -60.0 },
        { 0.0f, 2.0f, -90.0 },
        { 2.0f, 1.0f, -60.0 },
        { 2.0f, 2.0f, -90.0 },
    };

    for (float mode : { 0.0f, 2.0f })
        EXPECT_GT (aliasingThroughProcessor (mode, 0.0f, 9000.0).largestDb, -35.0) << "mode " << mode;

    for (const auto& c : cases)
        EXPECT_LT (aliasingThroughProcessor (c.mode, c.choice, 9000.0).largestDb, c.limitDb)
            << "mode " << c.mode << ", choice " << c.choice;
}

TEST (Oversampling, ConsoleAliasesFarLessAcrossTheBand)
{
    // The loud case swept over the band, with Console's own responses. Every tone's largest alias
    // lies 12 dB below that of no oversampling (or below −140 dB, where there is none to speak
    // of), and below −45 dB at 2x and −86 dB at 4x. At 4x the largest, for the 600 Hz and
    // 1.5 kHz tones, lie at 21.8 kHz: harmonics that the first half-band's transition band (20 to
    // 24.1 kHz) lets fold; below 20 kHz every tone's is under −87 dB.
    // (Classic's sweep, with its tighter limits, is in the engine library's tests.)
    struct Case
    {
        float choice;
        double limitDb;
    };
    const Case cases[] = { { 1.0f, -45.0 }, { 2.0f, -86.0 } };
    const double tones[] = { 20.0, 60.0, 200.0, 600.0, 1500.0, 3000.0, 5000.0, 7000.0, 9500.0, 11000.0,
        13000.0, 15000.0, 17000.0, 19000.0, 20000.0 };

    for (double hz : tones)
    {
        const double off = aliasingThroughProcessor (2.0f, 0.0f, hz).largestDb;

        for (const auto& c : cases)
        {
            const double limit = std::max (std::min (off - 12.0, c.limitDb), -140.0);
            EXPECT_LT (aliasingThroughProcessor (2.0f, c.choice, hz).largestDb, limit)
                << "choice " << c.choice << ", " << hz << " Hz";
        }
    }
}

TEST (Oversampling, IsAHostParameterThatOldStatesLoadAsOff)
{
    auto processor = makeProcessor (rate, 512);
    auto* parameter = processor->getValueTreeState().getParameter ("oversampling");
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getName (64), "Oversampling");
    EXPECT_EQ (parameter->getNumSteps(), 3);
    EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (2.0f), 16), "4x");
    EXPECT_EQ (processor->getParameters().getLast(), parameter) << "appended after the others";

    // A state from before the parameter existed: every parameter but this one.
    auto state = processor->getValueTreeState().copyState();
    state.removeChild (state.getChildWithProperty ("id", "oversampling"), nullptr);
    const auto oldState = blobWithText (state.toXmlString());

    setParam (*processor, "oversampling", 2.0f);
    processor->setStateInformation (oldState.getData(), (int) oldState.getSize());
    EXPECT_EQ (getParam (*processor, "oversampling"), 0.0f);
}
