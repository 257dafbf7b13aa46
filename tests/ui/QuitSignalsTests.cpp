/*
 * Raises real signals and checks that a QuitSignals object turns them into one quit request on the
 * message thread. The request arrives only when messages are pumped, and the former handlers come
 * back when the object goes. The case that ends the program runs in a forked child, whose exit
 * status and output tell what happened.
 */
#include "helpers/UiTestHelpers.h"
#include "standalone/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using zerval::standalone::QuitSignals;

namespace
{
void (*handlerOf (int signalNumber)) (int)
{
    struct sigaction current
    {
    };
    // With a null new action sigaction only reports the current handler and leaves it in place.
    sigaction (signalNumber, nullptr, &current);
    return current.sa_handler;
}
} // namespace

TEST (QuitSignals, EachSignalAsksOnceForAQuitOnTheMessageThread)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        // Must be read before the object below replaces the handler.
        const auto before = handlerOf (signalNumber);
        int requests = 0;
        bool onMessageThread = false;

        {
            const QuitSignals signals (
                [&]
                {
                    ++requests;
                    onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                });

            std::raise (signalNumber);
            EXPECT_TRUE (zerval::test::pumpUntil ([&] { return requests > 0; })) << signalNumber;
            // Pumps on after the first request, so that a second one would be counted.
            zerval::test::pumpMessages (50);
        }

        EXPECT_EQ (requests, 1) << signalNumber;
        EXPECT_TRUE (onMessageThread) << signalNumber;
        EXPECT_EQ (handlerOf (signalNumber), before) << "the former handler is back, " << signalNumber;
    }
}

TEST (QuitSignals, ASignalIgnoredAtStartStaysIgnored)
{
    // The state a program started under nohup finds. The former handler is kept to be put back at
    // the end.
    const auto before = std::signal (SIGHUP, SIG_IGN);
    int requests = 0;

    {
        const QuitSignals signals ([&] { ++requests; });
        EXPECT_EQ (handlerOf (SIGHUP), SIG_IGN);
        std::raise (SIGHUP);
        zerval::test::pumpMessages (100);
    }

    EXPECT_EQ (requests, 0);
    std::signal (SIGHUP, before);
}

TEST (QuitSignals, ALaterSignalEndsTheProgramAtOnceWhileOneSentRightAwayDoesNot)
{
    int requests = 0;
    const QuitSignals signals ([&] { ++requests; });

    // timeout(1) signals the program, then its process group: one request. A message thread that
    // never comes round to it must not keep the program alive when asked again later.
    testing::internal::CaptureStdout();
    // The output capture must already be running, so that the child inherits the redirected
    // stdout. In the child no message loop runs, so its request stays unanswered.
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        std::raise (SIGTERM);
        std::raise (SIGTERM);
        // Long enough for the next signal to count as a later one rather than as part of the first
        // pair.
        usleep (1200 * 1000);
        const char survived[] = "survived";
        [[maybe_unused]] const auto written = ::write (STDOUT_FILENO, survived, sizeof (survived) - 1);
        std::raise (SIGTERM);
        // Reached only if the third signal did not end the child; the parent then sees a normal
        // exit and the test fails. _exit skips the exit handlers inherited from the test program.
        _exit (0);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << status;
    // Shows that the child outlived the first two signals, so it was the third that ended it.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "survived");

    // The child's request reached the pipe it shares with this process.
    zerval::test::pumpMessages (50);
}
