/*
 * Checks and reads files, reporting failure as a phrase to follow the file's name, with an empty
 * string meaning success. One classifier judges both the path before opening and the descriptor
 * afterwards, so both checks apply the same rules. The read loop then enforces the size limit
 * again on the bytes that really arrive.
 */
#include "files/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zerval::files
{
namespace
{
    juce::String sizeText (juce::int64 bytes)
    {
        // Whole multiples of 1048576 read as MiB: 3145728 gives "3 MiB", 3145729 gives "3145729
        // bytes".
        return bytes % (1 << 20) == 0 ? juce::String (bytes >> 20) + " MiB" : juce::String (bytes) + " bytes";
    }

    juce::String describe (const struct stat& info, juce::int64 maxBytes)
    {
        if (S_ISDIR (info.st_mode))
            return "it is a folder";

        if (S_ISFIFO (info.st_mode))
            return "it is a FIFO, not a regular file";

        if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
            return "it is a device, not a regular file";

        if (! S_ISREG (info.st_mode))
            return "it is not a regular file";

        if (maxBytes >= 0 && (juce::int64) info.st_size > maxBytes)
            return "it is larger than " + sizeText (maxBytes);

        return {};
    }

    juce::String systemError (int code) { return juce::String (std::strerror (code)).toLowerCase(); }
} // namespace

juce::String checkRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? juce::String ("it does not exist") : systemError (errno);

    return describe (info, maxBytes);
}

juce::Result readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    // Checking before the open keeps devices from being opened at all, as opening one can have
    // side effects.
    if (auto reason = checkRegularFile (file, maxBytes); reason.isNotEmpty())
        return juce::Result::fail (reason);

    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return juce::Result::fail (systemError (errno));

    struct stat info;
    juce::String reason;

    // The descriptor is asked, not the path, so the answer holds for the very file read below.
    if (::fstat (fd, &info) != 0)
        reason = systemError (errno);
    else
        reason = describe (info, maxBytes);

    if (reason.isEmpty())
    {
        // One byte more than allowed shows a file that grew since it was looked at.
        const auto limit = (size_t) (maxBytes >= 0 ? maxBytes + 1 : (juce::int64) info.st_size + 1);
        // The spare byte lets an unchanged file reach its end without growing the buffer: 10 bytes
        // with a limit of 100 get 11, and the second read returns 0.
        juce::MemoryBlock buffer (juce::jmin (limit, (size_t) info.st_size + 1));
        size_t filled = 0;

        for (;;)
        {
            // A full buffer must grow or end the loop, because a read of zero bytes would look
            // like the end of the file. Growth matters where st_size understates the content, as
            // for many /proc files that report 0.
            if (filled == buffer.getSize())
            {
                if (buffer.getSize() >= limit)
                    break;

                buffer.setSize (juce::jmin (limit, buffer.getSize() * 2 + 4096));
            }

            const auto n =
                ::read (fd, static_cast<char*> (buffer.getData()) + filled, buffer.getSize() - filled);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
            {
                reason = systemError (errno);
                break;
            }

            if (n == 0)
                break;

            filled += (size_t) n;
        }

        if (reason.isEmpty() && maxBytes >= 0 && (juce::int64) filled > maxBytes)
            reason = "it is larger than " + sizeText (maxBytes);

        if (reason.isEmpty())
        {
            // Trims the unused tail; data is assigned only here, so a failed read leaves the
            // caller's block as it was.
            buffer.setSize (filled);
            data = std::move (buffer);
        }
    }

    ::close (fd);
    return reason.isEmpty() ? juce::Result::ok() : juce::Result::fail (reason);
}

std::optional<Identity> identityOf (const juce::File& file)
{
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    // Inode numbers are unique only within one device, so both are needed; hard links to one file
    // compare equal.
    return Identity { info.st_dev, info.st_ino };
}
} // namespace zerval::files
