#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Counts heap calls made by the thread that armed the counter: operator new, and (outside the
// sanitizer builds, whose runtime owns malloc) malloc, calloc and realloc through glibc's own entry
// points. Every other thread and every unarmed call goes straight through.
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

void noteAllocation()
{
    if (counting)
        ++allocations;
}
} // namespace

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
#define ZERVAL_COUNTS_MALLOC 1
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
}
#endif

void* operator new (std::size_t size)
{
#if ! ZERVAL_COUNTS_MALLOC
    noteAllocation();
#endif

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

TEST (RealTime, TheCounterSeesEveryKindOfHeapCall)
{
    AllocationCounter counter;
    std::vector<int> probe ((size_t) juce::Random::getSystemRandom().nextInt ({ 10, 20 }));
    EXPECT_EQ (counter.count(), 1);

#if ZERVAL_COUNTS_MALLOC
    auto* p = std::malloc (16);
    p = std::realloc (p, 4096);
    auto* q = std::calloc (4, 16);
    EXPECT_EQ (counter.count(), 4);
    std::free (p);
    std::free (q);
#endif
}

TEST (RealTime, ProcessingNeverAllocatesWhileAutomationChangesEverything)
{
    using namespace zerval::test;

    // The audio thread of a host: automation arrives on it between and inside its blocks.
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        auto processor = makeProcessor (48000.0, 256, 2, { { "dtype", mode } });
        auto buffer = noise (256, 2, 0.5f);
        auto oversize = noise (1000, 2, 0.5f);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        int made = 0;
        std::thread audio (
            [&]
            {
                AllocationCounter counter;

                for (int block = 0; block < 60; ++block)
                {
                    // Every band glides, the gain ramps, stages and modes cross-fade.
                    setParam (*processor, "band3id", 150.0f + 10.0f * (float) block);
                    setParam (*processor, "band11id", block % 2 == 0 ? 1.0f : -0.5f);
                    setParam (*processor, "band10id", (float) -block);
                    setParam (*processor, "button4id", (float) (block % 2));
                    setParam (*processor, "button5id", (float) (block / 3 % 2));
                    setParam (*processor, "band1id", block % 4 < 2 ? 3000.0f : 22000.0f);
                    setParam (*processor, "dtype", (float) ((block / 5 + (int) mode) % 3));
                    processor->processBlock (block % 7 == 0 ? oversize : buffer, midi);
                }

                made = counter.count();
            });
        audio.join();

        EXPECT_EQ (made, 0) << "mode " << mode;
    }
}
