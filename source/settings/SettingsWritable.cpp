/*
 * Finds out by trying: it makes the parent folder when needed, creates a uniquely named dot file
 * there and deletes it again, and returns the first obstacle as text for the user.
 */
#include "settings/SettingsWritable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zerval::settings
{
juce::String checkSettingsWritable (const juce::File& file)
{
    if (file.isDirectory())
        return file.getFullPathName() + " is a folder";

    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
            return "the folder " + folder.getFullPathName() + " cannot be created";

    const auto probe =
        folder.getNonexistentChildFile ("." + file.getFileName() + "-write-check", ".tmp", false);
    // O_EXCL makes the open fail if the name has been taken since it was picked, so an existing
    // file is neither opened here nor unlinked below.
    const int fd =
        ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

    if (fd < 0)
        return "no file can be created in " + folder.getFullPathName() + " ("
               + juce::String (std::strerror (errno)).toLowerCase() + ")";

    ::close (fd);
    ::unlink (probe.getFullPathName().toRawUTF8());
    return {};
}
} // namespace zerval::settings
