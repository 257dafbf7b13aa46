#include "TemporaryOutput.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace zerval::render
{
namespace
{
    // What the signal handler removes: prepared in full before it is armed, since a handler
    // may only make async-signal-safe calls (unlink, signal, raise) and read plain data.
    char pendingPath[PATH_MAX + 1];
    volatile sig_atomic_t pendingArmed = 0;

    constexpr int cleanupSignals[] = { SIGINT, SIGTERM, SIGHUP };
    struct sigaction previousActions[std::size (cleanupSignals)];

    extern "C" void removePendingAndStop (int signalNumber)
    {
        if (pendingArmed != 0)
            ::unlink (pendingPath);

        // Stop the way the signal would have stopped us, so the caller sees it.
        ::signal (signalNumber, SIG_DFL);
        ::raise (signalNumber);
    }

    void arm (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        std::memset (pendingPath, 0, sizeof (pendingPath));
        path.copyToUTF8 (pendingPath, sizeof (pendingPath));
        pendingArmed = 1;

        struct sigaction action;
        std::memset (&action, 0, sizeof (action));
        action.sa_handler = removePendingAndStop;
        sigemptyset (&action.sa_mask);

        for (size_t i = 0; i < std::size (cleanupSignals); ++i)
            ::sigaction (cleanupSignals[i], &action, &previousActions[i]);
    }

    void disarm()
    {
        pendingArmed = 0;

        for (size_t i = 0; i < std::size (cleanupSignals); ++i)
            ::sigaction (cleanupSignals[i], &previousActions[i], nullptr);
    }

    juce::String describe (int code) { return juce::String (std::strerror (code)).toLowerCase(); }
} // namespace

TemporaryOutput::TemporaryOutput (const juce::File& targetFile)
    : target (targetFile)
{
    const auto folder = target.getParentDirectory();
    int lastError = EEXIST;

    for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt)
    {
        const auto candidate = folder.getChildFile (
            ".zerval-"
            + juce::String::toHexString ((juce::int64) juce::Random::getSystemRandom().nextInt64())
                  .paddedLeft ('0', 16)
                  .substring (0, 8));

        // Blocking the signals while the file is created and armed leaves no moment in which
        // it exists unknown to the handler.
        sigset_t blocked, previous;
        sigemptyset (&blocked);

        for (auto s : cleanupSignals)
            sigaddset (&blocked, s);

        ::sigprocmask (SIG_BLOCK, &blocked, &previous);
        const int fd =
            ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        lastError = fd < 0 ? errno : 0;

        if (fd >= 0)
        {
            ::close (fd);
            file = candidate;
            arm (file);
        }

        ::sigprocmask (SIG_SETMASK, &previous, nullptr);
    }

    if (file == juce::File())
        error = describe (lastError);
}

TemporaryOutput::~TemporaryOutput()
{
    if (file != juce::File() && ! committed)
    {
        ::unlink (file.getFullPathName().toRawUTF8());
        disarm();
    }
}

bool TemporaryOutput::commit()
{
    if (file == juce::File())
        return false;

    if (::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = describe (errno);
        return false;
    }

    committed = true;
    disarm();
    return true;
}
} // namespace zerval::render
