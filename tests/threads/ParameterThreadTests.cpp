/*
 * Runs an audio processor on a worker thread while the test thread sets parameters and saves and
 * restores whole states. The worker fills a buffer with noise, processes it, checks the result and
 * then raises an atomic block counter, which the test thread polls to keep pace with it. The saved
 * states come from separate donor processors and are built before the worker starts. The worker
 * holds only a reference to the processor, so the processor must be declared first and outlive it.
 */
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Parameters and whole states change on one thread while another runs the audio, as a host
// does. These tests are what the ThreadSanitizer run checks; on their own they check that the
// audio stays finite and that the last restored state is the one in force.

namespace
{
constexpr int blockSize = 256;

// Neighbouring states differ in every value set here, so each restore changes something: mode 0
// gives band10id 0, band9id 4 and buttons 0 and 1, while mode 1 gives -6, 0, 1 and 0.
std::vector<juce::MemoryBlock> someStates()
{
    std::vector<juce::MemoryBlock> states;

    for (int mode = 0; mode < 3; ++mode)
    {
        ZervalAudioProcessor donor;
        zerval::test::setParam (donor, "dtype", (float) mode);
        zerval::test::setParam (donor, "band10id", -6.0f * (float) mode);
        zerval::test::setParam (donor, "band9id", 4.0f - 4.0f * (float) mode);
        zerval::test::setParam (donor, "button4id", (float) (mode % 2));
        zerval::test::setParam (donor, "button5id", (float) ((mode + 1) % 2));
        states.push_back (zerval::test::stateOf (donor));
    }

    return states;
}

/** Runs processBlock on its own thread until stopped; between blocks it may act as a host
    that automates parameters from the audio thread. */
class AudioThread
{
public:
    AudioThread (ZervalAudioProcessor& p, bool automate)
        : processor (p)
        , automateParameters (automate)
        , thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    // Can be called twice: after an explicit stop the thread is no longer joinable, so the
    // destructor's call does nothing more.
    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    // The count is a total since the thread started, not a number of further blocks, so a count
    // already reached returns at once.
    void waitForBlocks (int count) const
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    }

    std::atomic<bool> allFinite { true };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (11);
        const auto& params = processor.getParameters();

        while (running)
        {
            // Processing overwrites the buffer in place, so each block needs fresh input, here
            // noise from -0.5 up to 0.5.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            if (automateParameters)
                params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());

            processor.processBlock (buffer, midi);

            if (! zerval::test::allFinite (buffer))
                allFinite = false;

            // Counted after the check, so a waiter that sees this block also sees its result in
            // allFinite.
            ++blocks;
        }
    }

    ZervalAudioProcessor& processor;
    const bool automateParameters;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Declared last because members are initialised in this order: run() starts at once and reads
    // the flags and the counter above.
    std::thread thread;
};
} // namespace

TEST (Threads, ParametersAndStatesChangeWhileAudioRuns)
{
    auto processor = zerval::test::makeProcessor (48000.0, blockSize);
    const auto states = someStates();
    const auto& params = processor->getParameters();
    juce::Random random (5);

    AudioThread audio (*processor, false);
    audio.waitForBlocks (4);

    for (int i = 0; i < 3000; ++i)
    {
        params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());

        if (i % 100 == 0)
        {
            // Cycles through the three states: i = 0, 100, 200 and 300 pick 0, 1, 2 and 0.
            const auto& blob = states[(size_t) (i / 100) % states.size()];
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
        }

        if (i % 250 == 0)
        {
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
        }

        if (i % 500 == 0)
            audio.waitForBlocks (i / 50);
    }

    const auto& last = states.back();
    processor->setStateInformation (last.getData(), (int) last.getSize());
    audio.waitForBlocks (80);
    audio.stop();

    EXPECT_TRUE (audio.allFinite);
    // An exact match can be expected because this audio thread does not automate, so nothing sets
    // a parameter after the last restore.
    EXPECT_EQ (zerval::test::stateOf (*processor), last);
    EXPECT_EQ (zerval::test::getParam (*processor, "dtype"), 2.0f);
}

TEST (Threads, HostAutomationOnTheAudioThreadWhileStatesAreSavedAndRestored)
{
    auto processor = zerval::test::makeProcessor (44100.0, blockSize);
    const auto states = someStates();

    AudioThread audio (*processor, true);

    for (int i = 0; i < 200; ++i)
    {
        const auto& blob = states[(size_t) i % states.size()];
        processor->setStateInformation (blob.getData(), (int) blob.getSize());

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        EXPECT_GT (saved.getSize(), 9u);

        // Holds the loop back to at least i processed blocks, so the restores are spread over the
        // running audio.
        audio.waitForBlocks (i);
    }

    audio.stop();
    EXPECT_TRUE (audio.allFinite);
}
