/*
 * Brings a quit signal out of its handler and onto the message thread by way of a pipe. The
 * constructor opens the pipe, registers its read end and only then installs the handlers; the
 * destructor undoes this in reverse. The state sits at file scope because a signal handler is
 * given no object to work on.
 */
#include "standalone/QuitSignals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace zerval::standalone
{
namespace
{
    constexpr std::array<int, 3> quitSignals { SIGTERM, SIGINT, SIGHUP };

    int pipeEnds[2] = { -1, -1 };
    std::array<struct sigaction, quitSignals.size()> previous {};
    std::array<bool, quitSignals.size()> installed {};
    volatile std::sig_atomic_t requested = 0;
    struct timespec requestedAt
    {
    };

    /** Signals this soon after the first are the same request: timeout(1) and some session
        managers send one to the program and then one to its whole process group. */
    constexpr long sameRequestNanoseconds = 1000000000L;

    extern "C" void onQuitSignal (int signalNumber)
    {
        // Only async-signal-safe calls here; the quit signals are blocked while it runs.
        struct timespec now
        {
        };
        clock_gettime (CLOCK_MONOTONIC, &now);

        if (requested != 0)
        {
            // A first signal at 5 s 900000000 ns and a second at 6 s 100000000 ns give 1000000000
            // - 800000000 = 200000000, so the second is ignored.
            const auto elapsed =
                (now.tv_sec - requestedAt.tv_sec) * 1000000000L + (now.tv_nsec - requestedAt.tv_nsec);

            if (elapsed >= sameRequestNanoseconds)
            {
                std::signal (signalNumber, SIG_DFL);
                // The signal is blocked here, so it stays pending and ends the process once the
                // handler returns.
                std::raise (signalNumber);
            }

            return;
        }

        requested = 1;
        requestedAt = now;

        // write() may change errno under the code that was interrupted.
        const auto savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1);
        errno = savedErrno;
    }
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequest (std::move (onQuit))
{
    jassert (pipeEnds[0] < 0);

    if (::pipe2 (pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int) { readPipe(); });
    // Cleared before any handler is in place; a leftover 1 would make the first signal look like a
    // repeat.
    requested = 0;

    for (size_t i = 0; i < quitSignals.size(); ++i)
    {
        struct sigaction current
        {
        };

        if (sigaction (quitSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;

        struct sigaction action
        {
        };
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);

        for (const int other : quitSignals)
            sigaddset (&action.sa_mask, other);

        action.sa_flags = SA_RESTART;
        // Marks the entries of previous that the destructor may restore.
        installed[i] = sigaction (quitSignals[i], &action, &previous[i]) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    // Handlers go first, so that none can write to a closed pipe.
    for (size_t i = 0; i < quitSignals.size(); ++i)
        if (std::exchange (installed[i], false))
            sigaction (quitSignals[i], &previous[i], nullptr);

    if (pipeEnds[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
        ::close (pipeEnds[0]);
        ::close (pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
    }
}

void QuitSignals::readPipe()
{
    char bytes[16];
    bool any = false;

    // The read end does not block, so this empties the pipe and stops; several bytes make one
    // request.
    while (::read (pipeEnds[0], bytes, sizeof (bytes)) > 0)
        any = true;

    if (any && onQuitRequest != nullptr)
        onQuitRequest();
}
} // namespace zerval::standalone
