#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fftw3.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

// Counts what the thread that armed the counter must not do on the audio path: heap calls and
// mutex locks. Heap calls are operator new in all its forms (aligned ones included) and, outside
// the sanitizer builds, whose runtime owns the C allocator, malloc, calloc, realloc, memalign (what
// fftwf_malloc uses), posix_memalign and aligned_alloc through glibc's own entry points. Locks
// are pthread_mutex_lock, passed on to the next definition (the sanitizer runtime's, when there is
// one), which is what std::mutex and juce::CriticalSection take. Every other thread and every
// unarmed call goes straight through.
namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

struct RealTimeCounter
{
    RealTimeCounter()
    {
        allocations = 0;
        locks = 0;
        counting = true;
    }
    ~RealTimeCounter() { counting = false; }
    int allocationCount() const { return allocations.load(); }
    int lockCount() const { return locks.load(); }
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
    void* __libc_memalign (size_t, size_t);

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

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();

        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }
}
#endif

namespace
{
using MutexLock = int (*) (pthread_mutex_t*);
// Looked up on first use (mutexes are locked before any static initialiser of this file runs),
// without a guarded static, whose guard could take a lock itself.
std::atomic<MutexLock> nextMutexLock { nullptr };
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    auto next = nextMutexLock.load (std::memory_order_acquire);

    if (next == nullptr)
    {
        next = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        nextMutexLock.store (next, std::memory_order_release);
    }

    if (counting)
        ++locks;

    return next (mutex);
}

namespace
{
void* allocate (std::size_t size)
{
#if ! ZERVAL_COUNTS_MALLOC
    noteAllocation();
#endif
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
#if ! ZERVAL_COUNTS_MALLOC
    noteAllocation();
#endif
    void* p = nullptr;
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    return posix_memalign (&p, align, size == 0 ? 1 : size) == 0 ? p : nullptr;
}
} // namespace

void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

namespace
{
// Keeps the compiler from dropping an allocation whose result nobody reads.
void* volatile sink = nullptr;
// A size the compiler cannot see.
const auto probeSize = (std::size_t) juce::Random::getSystemRandom().nextInt ({ 10, 20 });
std::mutex probeMutex;
juce::CriticalSection probeSection;

struct alignas (64) CacheLine
{
    float samples[16];
};

void vectorOfInts() { sink = std::vector<int> (probeSize).data(); }
void alignedNew() { delete static_cast<CacheLine*> (sink = new CacheLine); }
void alignedArrayNew() { delete[] static_cast<CacheLine*> (sink = new CacheLine[probeSize]); }
void alignedNothrowNew() { delete static_cast<CacheLine*> (sink = new (std::nothrow) CacheLine); }
#if ZERVAL_COUNTS_MALLOC
void callMalloc() { std::free (sink = std::malloc (probeSize)); }
void callCalloc() { std::free (sink = std::calloc (4, probeSize)); }
void callRealloc() { std::free (sink = std::realloc (nullptr, probeSize)); }
void callMemalign() { std::free (sink = memalign (64, probeSize)); }
void callAlignedAlloc() { std::free (sink = aligned_alloc (64, 64 * probeSize)); }
void callPosixMemalign()
{
    void* p = nullptr;
    EXPECT_EQ (posix_memalign (&p, 64, probeSize), 0);
    std::free (sink = p);
}
void callFftwfMalloc() { fftwf_free (sink = fftwf_malloc (probeSize * sizeof (float))); }
#endif
void lockStdMutex() { const std::lock_guard<std::mutex> lock (probeMutex); }
void lockCriticalSection() { const juce::ScopedLock lock (probeSection); }
} // namespace

TEST (RealTime, TheCounterSeesEveryKindOfHeapCallAndLock)
{
    struct Case
    {
        const char* name;
        void (*call)();
        int allocations, locks;
    };

    const Case cases[] = {
        { "operator new", vectorOfInts, 1, 0 },
        { "aligned operator new", alignedNew, 1, 0 },
        { "aligned operator new[]", alignedArrayNew, 1, 0 },
        { "aligned nothrow operator new", alignedNothrowNew, 1, 0 },
#if ZERVAL_COUNTS_MALLOC
        { "malloc", callMalloc, 1, 0 },
        { "calloc", callCalloc, 1, 0 },
        { "realloc", callRealloc, 1, 0 },
        { "memalign", callMemalign, 1, 0 },
        { "aligned_alloc", callAlignedAlloc, 1, 0 },
        { "posix_memalign", callPosixMemalign, 1, 0 },
        { "fftwf_malloc", callFftwfMalloc, 1, 0 },
#endif
        { "std::mutex", lockStdMutex, 0, 1 },
        { "juce::CriticalSection", lockCriticalSection, 0, 1 },
    };

    for (const auto& c : cases)
    {
        RealTimeCounter counter;
        c.call();
        EXPECT_EQ (counter.allocationCount(), c.allocations) << c.name;
        EXPECT_EQ (counter.lockCount(), c.locks) << c.name;
    }

    // Another thread's calls are not counted (the thread is started and joined unarmed).
    std::atomic<int> step { 0 };
    std::thread other (
        [&]
        {
            while (step.load() == 0)
                std::this_thread::yield();

            lockCriticalSection();
            vectorOfInts();
            step = 2;
        });
    {
        RealTimeCounter counter;
        step = 1;

        while (step.load() != 2)
            std::this_thread::yield();

        EXPECT_EQ (counter.allocationCount(), 0);
        EXPECT_EQ (counter.lockCount(), 0);
    }
    other.join();
}

TEST (RealTime, ProcessingNeverAllocatesNorLocksWhileAutomationChangesEverything)
{
    using namespace zerval::test;

    // The audio thread of a host: automation arrives on it between and inside its blocks. Nothing
    // on it may allocate. The parameter changes take locks in JUCE's own dispatch to listeners
    // (a parameter's listener lock, the value tree state's), which is out of our hands, so locks
    // are counted in processBlock here, where the processor reads every value itself.
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        auto processor = makeProcessor (48000.0, 256, 2, { { "dtype", mode } });
        auto buffer = noise (256, 2, 0.5f);
        auto oversize = noise (1000, 2, 0.5f);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        int made = 0;
        int lockedInProcessing = 0;
        std::thread audio (
            [&]
            {
                RealTimeCounter counter;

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

                    const auto locksBefore = counter.lockCount();
                    processor->processBlock (block % 7 == 0 ? oversize : buffer, midi);
                    lockedInProcessing += counter.lockCount() - locksBefore;
                }

                made = counter.allocationCount();
            });
        audio.join();

        EXPECT_EQ (made, 0) << "mode " << mode;
        EXPECT_EQ (lockedInProcessing, 0) << "mode " << mode;
    }
}
