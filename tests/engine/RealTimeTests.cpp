#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations made by the thread that armed the counter; every other use of new
// and delete in the test program goes straight to malloc and free.
namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

struct AllocationCounter
{
    AllocationCounter()
    {
        allocations = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    int count() const { return allocations.load(); }
};
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

TEST (RealTime, ProcessBlockNeverAllocatesWhileSettingsChange)
{
    using namespace zerval::test;

    {
        AllocationCounter counter; // the counter itself sees allocations
        std::vector<int> probe ((size_t) juce::Random::getSystemRandom().nextInt ({ 10, 20 }));
        EXPECT_EQ (counter.count(), 1);
    }

    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        auto processor = makeProcessor (48000.0, 256, 2, { { "dtype", mode } });
        auto buffer = noise (256, 2, 0.5f);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        int made = 0;
        for (int block = 0; block < 40; ++block)
        {
            // Message-thread changes between blocks: every band redesigns, the gain ramps.
            setParam (*processor, "band3id", 150.0f + 10.0f * (float) block);
            setParam (*processor, "band11id", block % 2 == 0 ? 1.0f : -0.5f);
            setParam (*processor, "band10id", (float) -block);
            setParam (*processor, "button4id", (float) (block % 2));

            AllocationCounter counter;
            processor->processBlock (buffer, midi);
            made += counter.count();
        }

        EXPECT_EQ (made, 0) << "mode " << mode;
    }
}
