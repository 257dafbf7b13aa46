#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zerval::test
{
/** Ends the whole test program with a message when the scope is not left within the time given:
    code that hangs (a blocked message thread, a plug-in that never finishes preparing) would
    otherwise hold the suite for ever. */
class HangGuard
{
public:
    HangGuard (std::string what, std::chrono::milliseconds limit)
        : watcher (
            [this, what = std::move (what), limit]
            {
                std::unique_lock<std::mutex> held (lock);

                if (! finishedChanged.wait_for (held, limit, [this] { return finished; }))
                {
                    std::fprintf (stderr, "%s: still running after %lld ms, given up\n", what.c_str(),
                        (long long) limit.count());
                    std::fflush (stderr);
                    std::_Exit (EXIT_FAILURE);
                }
            })
    {
    }

    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> held (lock);
            finished = true;
        }

        finishedChanged.notify_all();
        watcher.join();
    }

    HangGuard (const HangGuard&) = delete;
    HangGuard& operator= (const HangGuard&) = delete;

private:
    std::mutex lock;
    std::condition_variable finishedChanged;
    bool finished = false;
    std::thread watcher; // last, so it starts once the rest is built
};
} // namespace zerval::test
