#include "presets/PresetListing.h"

#include "presets/PresetFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace zerval::presets
{
bool comesBefore (const ListedEntry& a, const ListedEntry& b)
{
    const auto order = a.name.compareNatural (b.name);
    return order != 0 ? order < 0 : a.name.compare (b.name) < 0;
}

namespace
{
    constexpr double sliceMs = 10.0;

    /** A first part of a large folder is shown after this long even if fewer rows came. */
    constexpr double firstRowsAfterMs = 100.0;

    /** Runs of this many entries are sorted at once; longer stretches are merged a part at a time. */
    constexpr size_t sortRun = 512;

    void sortNaturally (ListedEntries& entries) { std::sort (entries.begin(), entries.end(), comesBefore); }

    bool isDirectoryEntry (const juce::File& folder, const dirent& entry)
    {
        if (entry.d_type == DT_DIR)
            return true;

        if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
            return false;

        // Links are followed, as the file tree always did.
        struct stat info;
        const auto path = folder.getFullPathName() + "/" + juce::String::fromUTF8 (entry.d_name);
        return ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
    }
} // namespace

struct PresetListing::Scan
{
    ~Scan()
    {
        if (dir != nullptr)
            ::closedir (dir);
    }

    /** Sorts the entries read, a part at a time: runs first, then a bottom-up merge that can stop
        after any step and go on at the next slice. True once the entries are in order. Sorting
        100 000 names takes long enough that doing it in one slice would hold up whoever stops the
        scan (closing the browser, or the app) until it ended. */
    bool sortUntil (double endMs)
    {
        const auto n = entries.size();
        int steps = 0;
        const auto timeIsUp = [&steps, endMs]
        { return (++steps & 255) == 0 && juce::Time::getMillisecondCounterHiRes() > endMs; };

        for (; runStart < n; runStart += sortRun)
        {
            std::sort (entries.begin() + (std::ptrdiff_t) runStart,
                entries.begin() + (std::ptrdiff_t) std::min (n, runStart + sortRun), comesBefore);

            if (juce::Time::getMillisecondCounterHiRes() > endMs)
            {
                runStart += sortRun;
                return false;
            }
        }

        if (mergedWidth == 0)
        {
            mergedWidth = sortRun;
            merged.resize (n);
            startPair (0);
        }

        while (mergedWidth < n)
        {
            for (; k < right; ++k)
            {
                if (timeIsUp())
                    return false;

                const bool takeLeft = i < mid && (j >= right || ! comesBefore (entries[j], entries[i]));
                merged[k] = std::move (entries[takeLeft ? i++ : j++]);
            }

            if (right < n)
                startPair (right);
            else
            {
                std::swap (entries, merged);
                mergedWidth *= 2;
                startPair (0);
            }
        }

        merged = {};
        return true;
    }

    void startPair (size_t left)
    {
        const auto n = entries.size();
        mid = std::min (n, left + mergedWidth);
        right = std::min (n, left + 2 * mergedWidth);
        i = k = left;
        j = mid;
    }

    juce::File folder;
    std::optional<Stamp> stamp;
    DIR* dir = nullptr;
    bool opened = false, firstPublished = false;
    bool showsFirstRows = true; ///< false on a rescan: the list shown stays until the new one is whole
    double startMs = 0.0;
    ListedEntries entries;

    // Where the sort stands: the runs sorted so far, then the width of the stretches being merged
    // and the pair being merged, its left part [i, mid) and right part [j, right) going into
    // merged from k on.
    size_t runStart = 0, mergedWidth = 0, mid = 0, right = 0, i = 0, j = 0, k = 0;
    ListedEntries merged;
};

bool PresetListing::Stamp::operator== (const Stamp& other) const noexcept
{
    return device == other.device && inode == other.inode && seconds == other.seconds
           && nanoseconds == other.nanoseconds;
}

PresetListing::PresetListing (juce::TimeSliceThread& scanThread)
    : thread (scanThread)
    , published (std::make_shared<const ListedEntries>())
{
}

PresetListing::~PresetListing() { stopScan(); }

std::optional<PresetListing::Stamp> PresetListing::stampOf (const juce::File& folder)
{
    struct stat info;

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    return Stamp { (juce::int64) info.st_dev, (juce::int64) info.st_ino, (juce::int64) info.st_mtim.tv_sec,
        (juce::int64) info.st_mtim.tv_nsec };
}

void PresetListing::setDirectory (const juce::File& newFolder)
{
    if (newFolder == folder && scan != nullptr)
        return;

    stopScan();
    folder = newFolder;
    publish (std::make_shared<const ListedEntries>());
    startScan();
}

void PresetListing::refresh() { startScan(); }

bool PresetListing::refreshIfChanged()
{
    if (isStillLoading())
        return false;

    if (scan != nullptr && scan->stamp.has_value() && scan->stamp == stampOf (folder))
        return false;

    startScan();
    return true;
}

std::shared_ptr<const ListedEntries> PresetListing::getEntries() const
{
    const std::lock_guard<std::mutex> lock (publishedLock);
    return published;
}

int PresetListing::getNumFiles() const { return (int) getEntries()->size(); }

juce::File PresetListing::getFile (int index) const
{
    const auto entries = getEntries();
    return juce::isPositiveAndBelow (index, (int) entries->size())
               ? folder.getChildFile (entries->at ((size_t) index).name)
               : juce::File();
}

void PresetListing::stopScan()
{
    // Waits for a slice that is running: a slice is short.
    thread.removeTimeSliceClient (this);
    scan.reset();
    loading = false;
}

void PresetListing::startScan()
{
    stopScan();

    scan = std::make_unique<Scan>();
    scan->folder = folder;
    // Taken before reading, so that a change made during the scan is seen by the next check.
    scan->stamp = stampOf (folder);
    scan->startMs = juce::Time::getMillisecondCounterHiRes();
    scan->showsFirstRows = getEntries()->empty();
    ++scansStarted;
    loading = true;
    thread.addTimeSliceClient (this);
}

void PresetListing::swapIn (std::shared_ptr<const ListedEntries> entries)
{
    const std::lock_guard<std::mutex> lock (publishedLock);
    published = std::move (entries);
}

void PresetListing::publish (std::shared_ptr<const ListedEntries> entries)
{
    swapIn (std::move (entries));
    sendChangeMessage();
}

int PresetListing::useTimeSlice()
{
    auto& s = *scan;

    if (! s.opened)
    {
        s.opened = true;
        s.dir = ::opendir (s.folder.getFullPathName().toRawUTF8());
    }

    const auto sliceEnd = juce::Time::getMillisecondCounterHiRes() + sliceMs;

    for (int count = 0; s.dir != nullptr; ++count)
    {
        if ((count & 63) == 63 && juce::Time::getMillisecondCounterHiRes() > sliceEnd)
            break;

        errno = 0;
        const auto* entry = ::readdir (s.dir);

        if (entry == nullptr)
        {
            ::closedir (s.dir);
            s.dir = nullptr;
            break;
        }

        const auto length = std::strlen (entry->d_name);

        // Hidden entries ("." and ".." among them) are not listed, nor names that are not UTF-8.
        if (entry->d_name[0] == '.' || ! juce::CharPointer_UTF8::isValidString (entry->d_name, (int) length))
            continue;

        const bool isFolder = isDirectoryEntry (s.folder, *entry);
        auto name = juce::String::fromUTF8 (entry->d_name, (int) length);

        if (! isFolder && ! name.endsWith (fileExtension))
            continue;

        s.entries.push_back ({ std::move (name), isFolder });
    }

    if (s.dir == nullptr)
    {
        if (! s.sortUntil (sliceEnd))
            return 0;

        auto complete = std::make_shared<const ListedEntries> (std::move (s.entries));
        s.entries = {};
        swapIn (std::move (complete));
        loading = false;
        sendChangeMessage();
        return -1;
    }

    if (s.showsFirstRows && ! s.firstPublished
        && (s.entries.size() >= firstRows
            || (! s.entries.empty()
                && juce::Time::getMillisecondCounterHiRes() > s.startMs + firstRowsAfterMs)))
    {
        s.firstPublished = true;
        auto first = std::make_shared<ListedEntries> (s.entries);
        sortNaturally (*first);
        publish (std::move (first));
    }

    return 0;
}
} // namespace zerval::presets
