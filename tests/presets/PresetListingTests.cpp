#include "presets/PresetListing.h"
#include "presets/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using zerval::presets::PresetListing;
using zerval::test::TempFolder;

namespace
{
/** A listing on a scanning thread of its own; waits (for at most a minute) for its scans. */
struct Listing
{
    Listing() { thread.startThread(); }
    ~Listing() { thread.stopThread (2000); }

    bool waitUntilListed()
    {
        for (int i = 0; i < 60000 && listing.isStillLoading(); ++i)
            juce::Thread::sleep (1);

        return ! listing.isStillLoading();
    }

    juce::StringArray names()
    {
        juce::StringArray result;

        for (const auto& entry : *listing.getEntries())
            result.add (entry.name + (entry.isFolder ? "/" : ""));

        return result;
    }

    juce::TimeSliceThread thread { "listing test" };
    PresetListing listing { thread };
};
} // namespace

TEST (PresetListing, ListsPresetsAndFoldersInNaturalOrderLeavingOutHiddenAndOtherFiles)
{
    TempFolder temp;

    for (auto* name : { "Preset 10.qxp", "Preset 2.qxp", "preset 3.qxp", "Preset 1.qxp", ".Hidden.qxp",
             "notes.txt", "Upper.QXP" })
        temp.write (name, juce::String ("x"));

    for (auto* name : { "Drums", ".cache", "Bass 10", "Bass 9" })
        (temp / name).createDirectory();

    ASSERT_EQ (::symlink ((temp / "Drums").getFullPathName().toRawUTF8(),
                   (temp / "Linked").getFullPathName().toRawUTF8()),
        0);
    ASSERT_EQ (::mkfifo ((temp / "Pipe.qxp").getFullPathName().toRawUTF8(), 0644), 0);

    Listing l;
    l.listing.setDirectory (temp.get());
    ASSERT_TRUE (l.waitUntilListed());

    EXPECT_EQ (l.names(), juce::StringArray ({ "Bass 9/", "Bass 10/", "Drums/", "Linked/", "Pipe.qxp",
                              "Preset 1.qxp", "Preset 2.qxp", "preset 3.qxp", "Preset 10.qxp" }));
    EXPECT_EQ (l.listing.getNumFiles(), 9);
    EXPECT_EQ (l.listing.getFile (2), temp / "Drums");
    EXPECT_EQ (l.listing.getFile (9), juce::File());
}

// Opening the browser used to scan the whole folder again every time.
TEST (PresetListing, AnUnchangedFolderIsNotScannedAgain)
{
    TempFolder temp;
    temp.write ("A.qxp", juce::String ("x"));

    Listing l;
    l.listing.setDirectory (temp.get());
    ASSERT_TRUE (l.waitUntilListed());
    EXPECT_EQ (l.listing.getNumScansStarted(), 1);

    EXPECT_FALSE (l.listing.refreshIfChanged());
    l.listing.setDirectory (temp.get());
    EXPECT_FALSE (l.listing.refreshIfChanged());
    EXPECT_EQ (l.listing.getNumScansStarted(), 1);

    // Any change of the folder's entries is seen: a new file, a removed one, a renamed one.
    const auto changes = std::initializer_list<std::function<void()>> {
        [&temp] { temp.write ("B.qxp", juce::String ("x")); },
        [&temp] { (temp / "A.qxp").deleteFile(); },
        [&temp] { (temp / "B.qxp").moveFileTo (temp / "C.qxp"); },
    };
    const juce::StringArray expected[] = { { "A.qxp", "B.qxp" }, { "B.qxp" }, { "C.qxp" } };
    int index = 0;

    for (const auto& change : changes)
    {
        change();
        EXPECT_TRUE (l.listing.refreshIfChanged()) << index;
        ASSERT_TRUE (l.waitUntilListed());
        EXPECT_EQ (l.names(), expected[index]) << index;
        EXPECT_FALSE (l.listing.refreshIfChanged()) << index;
        ++index;
    }

    EXPECT_EQ (l.listing.getNumScansStarted(), 4);
}

TEST (PresetListing, AMissingFolderListsNothingAndAFolderMadeLaterIsListed)
{
    TempFolder temp;
    Listing l;
    l.listing.setDirectory (temp / "later");
    ASSERT_TRUE (l.waitUntilListed());
    EXPECT_EQ (l.listing.getNumFiles(), 0);

    temp.write ("later/A.qxp", juce::String ("x"));
    EXPECT_TRUE (l.listing.refreshIfChanged());
    ASSERT_TRUE (l.waitUntilListed());
    EXPECT_EQ (l.names(), juce::StringArray ({ "A.qxp" }));
}

// The scanner sorted the whole list again for every file it added: 20 000 presets took hours.
// Now the first rows come before the whole folder is read, and every row well within the minute
// this test allows.
TEST (PresetListing, ALargeFolderShowsItsFirstRowsFirstAndThenEveryRow)
{
    TempFolder temp;
    constexpr int count = 20000;

    for (int i = 0; i < count; ++i)
        (temp / ("Preset " + juce::String (i + 1) + ".qxp")).create();

    Listing l;
    l.listing.setDirectory (temp.get());

    // The first rows are published while the scan goes on (or the scan was quicker than this).
    while (l.listing.isStillLoading() && l.listing.getNumFiles() == 0)
        juce::Thread::sleep (1);

    EXPECT_TRUE (! l.listing.isStillLoading() || l.listing.getNumFiles() >= (int) PresetListing::firstRows);
    ASSERT_TRUE (l.waitUntilListed());

    const auto entries = l.listing.getEntries();
    ASSERT_EQ (entries->size(), (size_t) count);
    EXPECT_EQ (entries->front().name, "Preset 1.qxp");
    EXPECT_EQ (entries->at (9).name, "Preset 10.qxp");
    EXPECT_EQ (entries->back().name, "Preset 20000.qxp");
}

namespace
{
/** A folder of many presets, made once for the tests that need a scan long enough to be caught
    midway. */
class LargeFolderListing : public ::testing::Test
{
protected:
    static constexpr int count = 20000;

    static void SetUpTestSuite()
    {
        temp = std::make_unique<TempFolder>();

        for (int i = 0; i < count; ++i)
            (*temp / ("Preset " + juce::String (i + 1) + ".qxp")).create();
    }

    static void TearDownTestSuite() { temp.reset(); }

    static const juce::File& folder() { return temp->get(); }

    static std::unique_ptr<TempFolder> temp;
};

std::unique_ptr<TempFolder> LargeFolderListing::temp;
} // namespace

// A rescan published its first few hundred rows as a list of their own, so the browser showed
// a handful of presets (whichever the folder gave first) in place of the whole list until the scan
// ended.
TEST_F (LargeFolderListing, ARescanKeepsTheWholeListShownUntilTheNewOneIsComplete)
{
    Listing l;
    l.listing.setDirectory (folder());
    ASSERT_TRUE (l.waitUntilListed());
    ASSERT_EQ (l.listing.getNumFiles(), count);

    const auto added = folder().getChildFile ("Preset 0.qxp");
    ASSERT_TRUE (added.create());
    ASSERT_TRUE (l.listing.refreshIfChanged());

    int fewest = count + 1;
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    while (l.listing.isStillLoading() && juce::Time::getMillisecondCounter() < end)
    {
        fewest = std::min (fewest, l.listing.getNumFiles());
        juce::Thread::yield();
    }

    added.deleteFile();
    ASSERT_FALSE (l.listing.isStillLoading());
    EXPECT_EQ (fewest, count) << "a partial list was shown during the rescan";
    EXPECT_EQ (l.listing.getNumFiles(), count + 1);
    EXPECT_EQ (l.listing.getEntries()->front().name, "Preset 0.qxp");
    EXPECT_EQ (l.listing.getEntries()->back().name, "Preset 20000.qxp");
}

// Closing the browser, or the app, stops the scans of its listings: that has to come back at
// once wherever the scan stands (reading the folder, sorting it), not when the scan ends. The
// bound is there only to catch a wait for the whole scan, or for ever.
TEST_F (LargeFolderListing, StoppingAScanWhereverItStandsReturnsPromptly)
{
    for (const int afterMs : { 0, 2, 5, 10, 20, 40, 80, 160 })
    {
        auto l = std::make_unique<Listing>();
        l->listing.setDirectory (folder());
        juce::Thread::sleep (afterMs);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const bool wasLoading = l->listing.isStillLoading();
        l->listing.setDirectory (folder().getChildFile ("nowhere"));
        const auto stopMs = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_LT (stopMs, 1000.0) << "stopped " << afterMs << " ms after the start"
                                   << (wasLoading ? ", mid-scan" : ", after the scan");
        EXPECT_EQ (l->listing.getDirectory(), folder().getChildFile ("nowhere"));

        l->listing.setDirectory (folder());
        juce::Thread::sleep (afterMs);
        const auto destroyStart = juce::Time::getMillisecondCounterHiRes();
        l.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - destroyStart, 3000.0) << afterMs;
    }
}
