#include "TemporaryOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace zerval::render
{
namespace
{
    // What the signal handler removes: prepared in full before it is armed, since a handler
    // may only make async-signal-safe calls (unlink, signal, raise) and read plain data.
    char pendingPath[PATH_MAX + 1];
    volatile sig_atomic_t pendingArmed = 0;

    constexpr int cleanupSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGXFSZ };
    struct sigaction previousActions[std::size (cleanupSignals)];
    bool handled[std::size (cleanupSignals)] = {};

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
        {
            // A signal ignored from the start (nohup, a background job) stays ignored: whoever
            // started us asked for that.
            struct sigaction current;
            handled[i] = ::sigaction (cleanupSignals[i], nullptr, &current) == 0
                         && (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler != SIG_IGN;

            if (handled[i])
                ::sigaction (cleanupSignals[i], &action, &previousActions[i]);
        }
    }

    void disarm()
    {
        pendingArmed = 0;

        for (size_t i = 0; i < std::size (cleanupSignals); ++i)
            if (std::exchange (handled[i], false))
                ::sigaction (cleanupSignals[i], &previousActions[i], nullptr);
    }

    /** Holds the cleanup signals back while it exists, so that a file never exists unknown to
        the handler, nor gets a name while the process could stop. */
    class SignalsHeld
    {
    public:
        SignalsHeld()
        {
            sigset_t blocked;
            sigemptyset (&blocked);

            for (auto s : cleanupSignals)
                sigaddset (&blocked, s);

            ::sigprocmask (SIG_BLOCK, &blocked, &previous);
        }

        ~SignalsHeld() { ::sigprocmask (SIG_SETMASK, &previous, nullptr); }

    private:
        sigset_t previous;
    };

    juce::String describe (int code) { return juce::String (std::strerror (code)).toLowerCase(); }

    juce::File randomSibling (const juce::File& target)
    {
        return target.getSiblingFile (
            ".zerval-"
            + juce::String::toHexString ((juce::int64) juce::Random::getSystemRandom().nextInt64())
                  .paddedLeft ('0', 16)
                  .substring (0, 8));
    }

    bool namedTemporaryForced()
    {
        const char* value = std::getenv ("ZERVAL_RENDER_NAMED_TEMPORARY");
        return value != nullptr && std::strcmp (value, "1") == 0;
    }

    /** Gives the unnamed file open as fd the name path; errno tells why not. */
    bool linkUnnamed (int fd, const juce::File& path)
    {
        // Through /proc any user may name the file; AT_EMPTY_PATH needs a capability.
        const auto procPath = "/proc/self/fd/" + juce::String (fd);

        if (::linkat (AT_FDCWD, procPath.toRawUTF8(), AT_FDCWD, path.getFullPathName().toRawUTF8(),
                AT_SYMLINK_FOLLOW)
            == 0)
            return true;

        const int procError = errno;

        if (procError == EEXIST)
            return false;

        if (::linkat (fd, "", AT_FDCWD, path.getFullPathName().toRawUTF8(), AT_EMPTY_PATH) == 0)
            return true;

        errno = procError;
        return false;
    }
} // namespace

/** Writes through a buffer with pwrite; every failure goes to the owner. */
class TemporaryOutput::Stream : public juce::OutputStream
{
public:
    explicit Stream (TemporaryOutput& ownerToUse)
        : owner (ownerToUse)
    {
    }

    ~Stream() override { flushBuffer(); }

    void flush() override { flushBuffer(); }

    // Moving succeeds after a failed write too: the writer seeks back to its header then, and
    // what it writes there fails in turn.
    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0)
            return false;

        flushBuffer();
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t bytes) override
    {
        if (owner.writeError.isNotEmpty())
            return false;

        if (buffer.getSize() + bytes > capacity && ! flushBuffer())
            return false;

        if (bytes >= capacity)
        {
            const bool ok = owner.writeAt (data, bytes, position);
            position += (juce::int64) bytes;
            return ok;
        }

        if (buffer.getSize() == 0)
            bufferStart = position;

        buffer.append (data, bytes);
        position += (juce::int64) bytes;
        return true;
    }

private:
    bool flushBuffer()
    {
        if (buffer.getSize() == 0)
            return owner.writeError.isEmpty();

        const bool ok = owner.writeAt (buffer.getData(), buffer.getSize(), bufferStart);
        buffer.reset();
        return ok;
    }

    static constexpr size_t capacity = 1 << 16;

    TemporaryOutput& owner;
    juce::MemoryBlock buffer;
    juce::int64 position = 0, bufferStart = 0;
};

TemporaryOutput::TemporaryOutput (const juce::File& targetFile)
    : target (targetFile)
{
    const auto folder = target.getParentDirectory();

    // Naming an unnamed file takes /proc (or a capability that root has).
    if (! namedTemporaryForced() && (::access ("/proc/self/fd", F_OK) == 0 || ::geteuid() == 0))
    {
        fd = ::open (folder.getFullPathName().toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);

        if (fd >= 0)
            return;
    }

    // The file system has no unnamed files (or they are refused): a named one, whose creation
    // then says what is wrong if anything is.
    named = true;
    int lastError = EEXIST;

    for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt)
    {
        const auto candidate = randomSibling (target);
        const SignalsHeld held;
        fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        lastError = fd < 0 ? errno : 0;

        if (fd >= 0)
        {
            file = candidate;
            arm (file);
        }
    }

    if (fd < 0)
        error = describe (lastError);
}

TemporaryOutput::~TemporaryOutput()
{
    if (named && file != juce::File() && ! committed)
    {
        ::unlink (file.getFullPathName().toRawUTF8());
        disarm();
    }

    if (fd >= 0)
        ::close (fd);
}

std::unique_ptr<juce::OutputStream> TemporaryOutput::createStream()
{
    if (fd < 0)
        return {};

    return std::make_unique<Stream> (*this);
}

bool TemporaryOutput::writeAt (const void* data, size_t bytes, juce::int64 offset)
{
    if (writeError.isNotEmpty())
        return false;

    const auto* from = static_cast<const char*> (data);

    while (bytes > 0)
    {
        const auto n = ::pwrite (fd, from, bytes, (off_t) offset);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            // No progress without an error only happens when there is no room left.
            writeError = describe (n < 0 ? errno : ENOSPC);
            return false;
        }

        from += n;
        bytes -= (size_t) n;
        offset += n;
    }

    return true;
}

bool TemporaryOutput::finishWriting (juce::int64 expectedBytes)
{
    if (fd < 0)
        return false;

    if (writeError.isNotEmpty())
        return false;

    struct stat info;

    if (::fstat (fd, &info) != 0)
    {
        writeError = describe (errno);
        return false;
    }

    if ((juce::int64) info.st_size != expectedBytes)
    {
        writeError = "the file holds " + juce::String ((juce::int64) info.st_size) + " bytes instead of "
                     + juce::String (expectedBytes);
        return false;
    }

    // The replaced file's permissions (and owner, where we may give it) go to its successor:
    // a file kept read-only stays so. Set-user and set-group bits are not carried over.
    struct stat replaced;

    if (::stat (target.getFullPathName().toRawUTF8(), &replaced) == 0 && S_ISREG (replaced.st_mode))
    {
        if (replaced.st_uid != info.st_uid || replaced.st_gid != info.st_gid)
            if (::fchown (fd, replaced.st_uid, replaced.st_gid) != 0)
                (void) ::fchown (fd, (uid_t) -1, replaced.st_gid); // at least the group, if ours

        if (::fchmod (fd, replaced.st_mode & 0777) != 0)
        {
            writeError = describe (errno);
            return false;
        }
    }

    if (::fsync (fd) != 0)
    {
        writeError = describe (errno);
        return false;
    }

    return true;
}

bool TemporaryOutput::commit()
{
    if (fd < 0)
        return false;

    if (! (named ? placeNamed() : placeUnnamed()))
        return false;

    committed = true;
    return true;
}

bool TemporaryOutput::placeNamed()
{
    if (::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = describe (errno);
        return false;
    }

    disarm();
    return true;
}

bool TemporaryOutput::placeUnnamed()
{
    const SignalsHeld held;

    // A new output gets its name in one step; one that replaces a file goes through a
    // temporary name, since a link never replaces anything.
    if (linkUnnamed (fd, target))
        return true;

    if (errno != EEXIST)
    {
        error = describe (errno);
        return false;
    }

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = randomSibling (target);

        if (! linkUnnamed (fd, candidate))
        {
            if (errno == EEXIST)
                continue;

            error = describe (errno);
            return false;
        }

        if (::rename (candidate.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            error = describe (errno);
            ::unlink (candidate.getFullPathName().toRawUTF8());
            return false;
        }

        return true;
    }

    error = describe (EEXIST);
    return false;
}
} // namespace zerval::render
