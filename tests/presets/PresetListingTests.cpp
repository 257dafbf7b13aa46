#include "presets/PresetListing.h"
#include "presets/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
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
