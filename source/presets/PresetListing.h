#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zerval::presets
{
/** One row of a listed folder. */
struct ListedEntry
{
    juce::String name; ///< the file or folder name
    bool isFolder = false;
};

using ListedEntries = std::vector<ListedEntry>;

/** The order of a listing: natural order ("Preset 2" before "Preset 10"), ignoring case, with names
    that differ only in case in one fixed order. */
bool comesBefore (const ListedEntry& a, const ListedEntry& b);

/** The presets (*.qxp) and sub-folders of one folder, hidden ones left out, in natural order
    ("Preset 2" before "Preset 10"), listed on a background thread.

    The scan reads the folder in short slices on the given thread and never holds a lock the
    message thread waits for: each result is published as a whole, immutable list. A first part
    is published after a few hundred entries, so that a large folder shows its first rows at
    once; the complete list follows when the scan ends. A listener (ChangeBroadcaster) hears of
    each published list on the message thread.

    A listing is kept until the folder changes: refreshIfChanged() rescans only when the folder's
    modification time or identity differ from those at the last complete scan. Every method but
    the scanning itself belongs to the message thread. */
class PresetListing
    : public juce::ChangeBroadcaster
    , private juce::TimeSliceClient
{
public:
    explicit PresetListing (juce::TimeSliceThread& scanThread);
    ~PresetListing() override;

    /** Lists another folder (rescanning it); the same folder again changes nothing. */
    void setDirectory (const juce::File& folder);
    const juce::File& getDirectory() const noexcept { return folder; }

    /** Scans the folder again now; the list shown stays until the new one is complete. */
    void refresh();

    /** Scans again only when the folder changed since the last complete scan (or none was made).
        True when a scan started. */
    bool refreshIfChanged();

    /** True from the start of a scan until its complete list is published. */
    bool isStillLoading() const noexcept { return loading.load(); }

    /** The latest published list: empty before the first. */
    std::shared_ptr<const ListedEntries> getEntries() const;

    int getNumFiles() const;
    juce::File getFile (int index) const;

    /** How many scans were started: each opening of the browser should not add one. */
    int getNumScansStarted() const noexcept { return scansStarted; }

    juce::TimeSliceThread& getTimeSliceThread() noexcept { return thread; }

    /** Rows published before the scan has ended, when the folder holds at least that many. */
    static constexpr size_t firstRows = 256;

private:
    struct Stamp
    {
        juce::int64 device = 0, inode = 0, seconds = 0, nanoseconds = 0;
        bool operator== (const Stamp& other) const noexcept;
    };

    static std::optional<Stamp> stampOf (const juce::File& folder);

    int useTimeSlice() override;
    void stopScan();
    void startScan();
    void swapIn (std::shared_ptr<const ListedEntries> entries);
    void publish (std::shared_ptr<const ListedEntries> entries);

    juce::TimeSliceThread& thread;
    juce::File folder;
    int scansStarted = 0;
    std::optional<Stamp> listedStamp; ///< the folder as it was when the shown list was complete

    // The scan's own state: touched by the scanning thread while a scan runs, by the message
    // thread only while none does.
    struct Scan;
    std::unique_ptr<Scan> scan;

    mutable std::mutex publishedLock; ///< held only to copy or swap the pointer
    std::shared_ptr<const ListedEntries> published;
    std::atomic<bool> loading { false };

    JUCE_DECLARE_NON_COPYABLE (PresetListing)
};
} // namespace zerval::presets
