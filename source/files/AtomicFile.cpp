#include "files/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zerval::files
{
namespace
{
    juce::Result systemFailure (int code)
    {
        return juce::Result::fail (juce::String (std::strerror (code)).toLowerCase());
    }

    bool writeAll (int fd, const char* bytes, size_t size, int& error)
    {
        while (size > 0)
        {
            const auto n = ::write (fd, bytes, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
            {
                error = errno;
                return false;
            }

            // Only a write that fails outright sets an error; a short one on a full disk says
            // nothing, so the next one is made and tells why.
            if (n == 0)
            {
                error = ENOSPC;
                return false;
            }

            bytes += n;
            size -= (size_t) n;
        }

        return true;
    }
    /** The process's file mode creation mask, read without changing it (umask() can only set
        it, which would race with other threads creating files); 022 where /proc does not say. */
    mode_t creationMask()
    {
        const int fd = ::open ("/proc/self/status", O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        ssize_t filled = 0;

        if (fd >= 0)
        {
            for (ssize_t n; filled < (ssize_t) sizeof (buffer) - 1
                            && (n = ::read (fd, buffer + filled, sizeof (buffer) - 1 - (size_t) filled)) > 0;)
                filled += n;

            ::close (fd);
        }

        buffer[filled] = '\0';

        if (const char* line = std::strstr (buffer, "\nUmask:"))
            return (mode_t) (std::strtoul (line + 7, nullptr, 8) & 0777);

        return 022;
    }
} // namespace

juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("the folder " + folder.getFullPathName() + " does not exist");

    struct stat existing;
    const bool replacing = ::lstat (target.getFullPathName().toRawUTF8(), &existing) == 0;

    if (replacing && S_ISDIR (existing.st_mode))
        return juce::Result::fail ("a folder of that name is in the way");

    // Hidden, and short enough for any file system whatever the target's name.
    auto stem = target.getFileName();

    while (stem.getNumBytesAsUTF8() > 200)
        stem = stem.dropLastCharacters (1);

    auto pattern = folder.getChildFile ("." + stem + ".XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkostemp (pattern.data(), O_CLOEXEC);

    if (fd < 0)
        return systemFailure (errno);

    int error = 0;
    // mkostemp makes the file private (0600): it gets the mode a new file would get, or keeps
    // the one of the file it replaces.
    const mode_t mode = replacing && S_ISREG (existing.st_mode) ? (mode_t) (existing.st_mode & 07777)
                                                                : (mode_t) (0666 & ~creationMask());

    if (::fchmod (fd, mode) != 0)
        error = errno;

    if (error == 0)
        writeAll (fd, static_cast<const char*> (data), size, error);

    if (error == 0 && ::fsync (fd) != 0)
        error = errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (pattern.c_str());
        return systemFailure (error);
    }

    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0)
    {
        ::fsync (dir);
        ::close (dir);
    }

    return juce::Result::ok();
}
} // namespace zerval::files
