// Cost per stereo frame of each mode, next to a plain seven-biquad float cascade that runs left and
// right together, all measured in the same run. Run through `make bench` (a Release build). The
// figures are CPU time: on a shared machine, time waiting for a core is not the code's.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>

namespace
{
constexpr double rate = 48000.0;
// The loops step by the block size and have no shorter last block, so a size that does not divide
// this count would run past the end of the buffer. 49152 is 768 blocks of 64, 96 of 512.
constexpr int framesPerRun = 49152; // a whole number of blocks of 64 and of 512

// Keyed by the full benchmark name, filled by RatioReporter during the run and read by main
// afterwards. Reading with operator[] gives 0 for a benchmark that did not run, which main uses as
// its sign for "no figure".
std::map<std::string, double> nsPerFrame;

// Takes the value in the parameter's own units, such as 12000 for band1id, and converts it to the
// 0 to 1 range that setValueNotifyingHost expects. The id must belong to an existing parameter,
// because the pointer is used unchecked.
void setParam (ZervalAudioProcessor& processor, const char* id, float value)
{
    auto* param = processor.getValueTreeState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

juce::AudioBuffer<float> makeNoise (int numSamples)
{
    // The fixed seed gives the same noise on each call, so the processor and the reference cascade
    // filter identical input. Samples lie from -0.5 up to just below 0.5: a draw of 0.25 becomes
    // 0.5 * (0.5 - 1) = -0.25.
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** Arguments: mode, call size, the maximum block announced in prepareToPlay, and the
    oversampling choice (0 off, 1 2x, 2 4x). */
void processorBench (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    const int blockSize = (int) state.range (1);
    const int announced = (int) state.range (2);
    const int oversampling = (int) state.range (3);

    ZervalAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, announced);
    // Every stage active: both filters, five bands with gain, the chosen mode.
    setParam (processor, "band1id", 12000.0f);
    setParam (processor, "band7id", 80.0f);
    for (auto* id : { "band8id", "band9id", "band12id", "band13id", "band14id" })
        setParam (processor, id, 4.0f);
    setParam (processor, "dtype", (float) mode);
    setParam (processor, "oversampling", (float) oversampling);
    // Construction, parameters and preparation all happen before the benchmark loop, so none of
    // their cost enters the figures.
    processor.prepareForOfflineRendering (rate, announced);

    auto source = makeNoise (framesPerRun);
    juce::AudioBuffer<float> work (2, framesPerRun);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        state.PauseTiming();
        // The blocks are processed in place, so without a fresh copy each iteration would filter
        // the previous one's output. The copy is made with the timer paused to keep it out of the
        // result.
        work.makeCopyOf (source, true);
        state.ResumeTiming();

        for (int start = 0; start < framesPerRun; start += blockSize)
        {
            // Refers to a slice of work without copying samples. With blocks of 512, the second
            // pass covers frames 512 to 1023 of both channels.
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, start, blockSize);
            processor.processBlock (block, midi);
        }

        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    // One item is one stereo frame, so a left and right pair counts once.
    state.SetItemsProcessed (state.iterations() * framesPerRun);
}

/** The reference: seven float biquads (transposed direct form II), left and right side by side in
    one loop, no switches, no saturation, no gain. */
void plainCascadeBench (benchmark::State& state)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    const int blockSize = (int) state.range (0);
    // The linear form of 4 dB, about 1.585, since 10^(4/20) = 10^0.2. It matches the 4.0 given to
    // the five bands in processorBench, as the 80 and 12000 Hz corners match its two filters.
    const auto g = std::pow (10.0f, 0.2f);
    const C::Ptr designs[] = { C::makeHighPass (rate, 80.0f, 0.5f), C::makeLowShelf (rate, 500.0f, 0.5f, g),
        C::makePeakFilter (rate, 500.0f, 0.5f, g), C::makePeakFilter (rate, 2000.0f, 0.5f, g),
        C::makePeakFilter (rate, 800.0f, 0.5f, g), C::makeHighShelf (rate, 800.0f, 0.5f, g),
        C::makeLowPass (rate, 12000.0f, 0.5f) };

    // Index 0 of each state pair is left, 1 is right. Only the five coefficients are given when a
    // section is made, so its states start at zero; they then carry over from block to block and
    // between iterations.
    struct Section
    {
        float b0, b1, b2, a1, a2;
        float s1[2] {}, s2[2] {};
    };
    std::vector<Section> sections;
    for (auto& d : designs)
    {
        const auto* c = d->getRawCoefficients();
        sections.push_back ({ c[0], c[1], c[2], c[3], c[4] });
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
            float* left = work.getWritePointer (0, start);
            float* right = work.getWritePointer (1, start);

            for (auto& s : sections)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float xl = left[i], xr = right[i];
                    // The order matters: the output needs the old s1, and the new s1 needs the old
                    // s2, so s2 is written last. From zero state an input of 1 gives y = b0 and s1
                    // = b1 - a1 * b0, which is the next output if the next input is 0.
                    const float yl = s.b0 * xl + s.s1[0], yr = s.b0 * xr + s.s1[1];
                    s.s1[0] = s.b1 * xl - s.a1 * yl + s.s2[0];
                    s.s1[1] = s.b1 * xr - s.a1 * yr + s.s2[1];
                    s.s2[0] = s.b2 * xl - s.a2 * yl;
                    s.s2[1] = s.b2 * xr - s.a2 * yr;
                    left[i] = yl;
                    right[i] = yr;
                }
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
        // The adjusted CPU time is per iteration in the run's own unit; the multiplier turns it
        // into seconds. For example 4.9152 ms is 4915200 ns, and over 49152 frames that makes 100
        // ns per frame.
        for (auto& run : runs)
            nsPerFrame[run.benchmark_name()] = run.GetAdjustedCPUTime()
                                               / benchmark::GetTimeUnitMultiplier (run.time_unit) * 1e9
                                               / framesPerRun;
    }
};

// Rebuilds the name the library composes from the function and its ArgNames, such as
// processorBench/mode:0/block:64/announced:4096/oversampling:0. Renaming the function or an
// argument, or reordering them, must be repeated here, or the lookup returns 0.
double figure (int mode, int block, int announced, int oversampling = 0)
{
    return nsPerFrame["processorBench/mode:" + std::to_string (mode) + "/block:" + std::to_string (block)
                      + "/announced:" + std::to_string (announced)
                      + "/oversampling:" + std::to_string (oversampling)];
}
} // namespace

BENCHMARK (plainCascadeBench)->ArgName ("block")->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
// Each row follows the order of state.range in processorBench; the report labels mode 0 Classic, 1
// Digital and 2 Console. A combination that main looks up needs a row here, except mode 1 with 64
// and 4096, whose absence main handles.
BENCHMARK (processorBench)
    ->ArgNames ({ "mode", "block", "announced", "oversampling" })
    ->Args ({ 1, 64, 64, 0 })
    ->Args ({ 1, 512, 512, 0 })
    ->Args ({ 0, 64, 64, 0 })
    ->Args ({ 0, 512, 512, 0 })
    ->Args ({ 2, 64, 64, 0 })
    ->Args ({ 2, 512, 512, 0 })
    ->Args ({ 0, 64, 4096, 0 })
    ->Args ({ 2, 64, 4096, 0 })
    ->Args ({ 1, 512, 512, 2 })
    ->Args ({ 0, 512, 512, 1 })
    ->Args ({ 0, 512, 512, 2 })
    ->Args ({ 2, 512, 512, 1 })
    ->Args ({ 2, 512, 512, 2 })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    // The reference once more, after everything else: a shared machine can change its speed
    // during a run, and then the ratios against the first measurement say little.
    benchmark::RegisterBenchmark ("plainCascadeBenchAgain", plainCascadeBench)
        ->ArgName ("block")
        ->Arg (512)
        ->Unit (benchmark::kMillisecond);
    RatioReporter reporter;
    // Fills nsPerFrame through the reporter, so every lookup has to come after this call.
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::cout << std::fixed << std::setprecision (1)
              << "\nns per stereo frame at 48 kHz (calls of N samples, maximum block M announced):\n";

    for (auto [block, announced] : { std::pair { 64, 64 }, std::pair { 512, 512 }, std::pair { 64, 4096 } })
    {
        // The cascade has no announced size, so both rows with N 64 compare with the same
        // measurement.
        const double plain = nsPerFrame["plainCascadeBench/block:" + std::to_string (block)];
        const double digital = figure (1, block, announced), classic = figure (0, block, announced),
                     console = figure (2, block, announced);
        std::cout << "  N " << block << ", M " << announced << ": plain cascade " << plain << ", ";
        // Digital has no run for N 64, M 4096, so its figure is 0 there; the check leaves out its
        // text and avoids dividing by zero.
        if (digital > 0)
            std::cout << "Digital " << digital << " (" << std::setprecision (2) << digital / plain
                      << "x the cascade), " << std::setprecision (1);
        std::cout << "Classic " << classic;
        if (digital > 0)
            std::cout << " (" << std::setprecision (2) << classic / digital << "x Digital)"
                      << std::setprecision (1);
        std::cout << ", Console " << console << " (Classic + " << console - classic << " ns)\n";
    }

    // Oversampling: Classic and Console at 2x and 4x against Digital (which never oversamples)
    // and the plain cascade, from the same run.
    const double plain = nsPerFrame["plainCascadeBench/block:512"], digital = figure (1, 512, 512);
    std::cout << "\nOversampling, N 512 (Digital " << digital << ", plain cascade " << plain
              << ", Digital at 4x " << figure (1, 512, 512, 2) << "):\n";

    // The choice is the benchmark's oversampling argument, and 0 reuses the plain 512 rows. The
    // divisors stay at the figures without oversampling, so the ratios include its whole cost.
    for (int choice : { 0, 1, 2 })
    {
        const double classic = figure (0, 512, 512, choice), console = figure (2, 512, 512, choice);
        std::cout << "  "
                  << (choice == 0      ? "off"
                         : choice == 1 ? "2x "
                                       : "4x ")
                  << ": Classic " << classic << std::setprecision (2) << " (" << classic / digital
                  << "x Digital, " << classic / plain << "x the cascade), Console " << std::setprecision (1)
                  << console << std::setprecision (2) << " (" << console / digital << "x Digital, "
                  << console / plain << "x the cascade; Classic + " << std::setprecision (1)
                  << console - classic << " ns)\n";
    }

    if (const double again = nsPerFrame["plainCascadeBenchAgain/block:512"]; again > 0.0 && plain > 0.0)
    {
        std::cout << std::setprecision (1) << "\nPlain cascade again at the end: " << again << " ns ("
                  << std::showpos << 100.0 * (again / plain - 1.0) << std::noshowpos << " %).\n";
        // Counts drift in either direction: 100 ns first and 88 ns at the end gives 0.12 and
        // prints the warning.
        if (std::abs (again / plain - 1.0) > 0.1)
            std::cout << "The machine's speed changed during this run: run it again for ratios.\n";
    }

    benchmark::Shutdown();
    return 0;
}
