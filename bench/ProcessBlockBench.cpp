// processBlock cost per stereo frame in each mode, next to a plain seven-biquad cascade.
// Run: build/bench/zerval_bench (a Release build gives the figures worth reporting).

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <map>

namespace
{
constexpr double rate = 48000.0;
constexpr int framesPerRun = 49152; // a whole number of blocks of 64 and of 512

std::map<std::string, double> nsPerFrame;

void setParam (ZervalAudioProcessor& processor, const char* id, float value)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

juce::AudioBuffer<float> makeNoise (int numSamples)
{
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void processorBench (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    const int blockSize = (int) state.range (1);

    ZervalAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    // Every stage active: both filters, five bands with gain, the chosen mode.
    setParam (processor, "band1id", 12000.0f);
    setParam (processor, "band7id", 80.0f);
    for (auto* id : { "band8id", "band9id", "band12id", "band13id", "band14id" })
        setParam (processor, id, 4.0f);
    setParam (processor, "dtype", (float) mode);
    processor.prepareForOfflineRendering (rate, blockSize);

    auto source = makeNoise (framesPerRun);
    juce::AudioBuffer<float> work (2, framesPerRun);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        state.PauseTiming();
        work.makeCopyOf (source, true);
        state.ResumeTiming();

        for (int start = 0; start < framesPerRun; start += blockSize)
        {
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, start, blockSize);
            processor.processBlock (block, midi);
        }

        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * framesPerRun);
}

/** Seven biquads per channel with JUCE's filters, no switches, no saturation, no gain. */
void plainCascadeBench (benchmark::State& state)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    const int blockSize = (int) state.range (0);
    const auto g = std::pow (10.0f, 0.2f);
    const C::Ptr designs[] = { C::makeHighPass (rate, 80.0f, 0.5f), C::makeLowShelf (rate, 500.0f, 0.5f, g),
        C::makePeakFilter (rate, 500.0f, 0.5f, g), C::makePeakFilter (rate, 2000.0f, 0.5f, g),
        C::makePeakFilter (rate, 800.0f, 0.5f, g), C::makeHighShelf (rate, 800.0f, 0.5f, g),
        C::makeLowPass (rate, 12000.0f, 0.5f) };

    std::vector<juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, C>> stages (7);
    const juce::dsp::ProcessSpec processSpec { rate, (juce::uint32) blockSize, 2 };
    for (size_t i = 0; i < stages.size(); ++i)
    {
        stages[i].state = designs[i];
        stages[i].prepare (processSpec);
    }

    auto source = makeNoise (framesPerRun);
    juce::AudioBuffer<float> work (2, framesPerRun);

    for (auto _ : state)
    {
        state.PauseTiming();
        work.makeCopyOf (source, true);
        state.ResumeTiming();

        for (int start = 0; start < framesPerRun; start += blockSize)
        {
            auto block = juce::dsp::AudioBlock<float> (work).getSubBlock ((size_t) start, (size_t) blockSize);
            juce::dsp::ProcessContextReplacing<float> context (block);
            for (auto& stage : stages)
                stage.process (context);
        }

        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * framesPerRun);
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (auto& run : runs)
            nsPerFrame[run.benchmark_name()] = run.GetAdjustedRealTime()
                                               / benchmark::GetTimeUnitMultiplier (run.time_unit) * 1e9
                                               / framesPerRun;
    }
};
} // namespace

BENCHMARK (processorBench)
    ->ArgNames ({ "mode", "block" })
    ->ArgsProduct ({ { 1, 0, 2 }, { 64, 512 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (plainCascadeBench)->ArgName ("block")->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const char* modeNames[] = { "Classic", "Digital", "Console" };
    std::cout << "\nns per stereo frame at 48 kHz, and the ratio to the plain seven-biquad cascade:\n";
    for (int block : { 64, 512 })
    {
        const double plain = nsPerFrame["plainCascadeBench/block:" + std::to_string (block)];
        std::cout << "  block " << block << ": plain cascade " << plain << " ns\n";
        for (int mode : { 1, 0, 2 })
        {
            const double ns = nsPerFrame["processorBench/mode:" + std::to_string (mode)
                                         + "/block:" + std::to_string (block)];
            std::cout << "    " << modeNames[mode] << ": " << ns << " ns (" << (plain > 0 ? ns / plain : 0.0)
                      << "x)\n";
        }
    }

    benchmark::Shutdown();
    return 0;
}
