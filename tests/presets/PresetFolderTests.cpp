/*
 * Picks between two candidate preset folders, a shared one and a personal one, and checks how the
 * chosen one is then created and listed. The first test only compares the standard paths, changing
 * XDG_DATA_HOME for one case at a time; the others work on real files in a TempFolder. get() must
 * choose without creating anything, and create() must then make the folder that get() named.
 */
#include "presets/PresetFolder.h"
#include "presets/ScopedEnvironment.h"
#include "presets/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using zerval::PresetFolder;
using zerval::test::ScopedEnvironment;
using zerval::test::TempFolder;

TEST (PresetFolder, StandardFoldersAreTheSharedOneAndOneInTheUsersDataFolder)
{
    EXPECT_EQ (PresetFolder::standardSharedFolder().getFullPathName(),
        juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory).getFullPathName()
            + "/Quorlax/Zerval/Presets");

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const struct
    {
        const char* what;
        // No value means the variable is unset, which differs from set but empty; both must lead
        // to .local/share in the home folder.
        std::optional<juce::String> dataHome;
        juce::String expected;
    } cases[] = {
        { "XDG_DATA_HOME set", juce::String ("/srv/data"), "/srv/data/Quorlax/Zerval/Presets" },
        { "XDG_DATA_HOME unset", std::nullopt,
            home.getFullPathName() + "/.local/share/Quorlax/Zerval/Presets" },
        { "XDG_DATA_HOME empty", juce::String(),
            home.getFullPathName() + "/.local/share/Quorlax/Zerval/Presets" },
        { "XDG_DATA_HOME relative (ignored)", juce::String ("data"),
            home.getFullPathName() + "/.local/share/Quorlax/Zerval/Presets" },
    };

    for (const auto& c : cases)
    {
        // Lives for one pass of the loop, so the old value is back before the next case begins.
        ScopedEnvironment env ("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ (PresetFolder::standardPersonalFolder().getFullPathName(), c.expected) << c.what;
    }
}

TEST (PresetFolder, UsesTheSharedFolderWhenItIsWritableOrCreatableElseThePersonalOne)
{
    // Permission bits do not stop root, so an unusable shared folder is one whose path runs
    // through a plain file: it can be neither written into nor created.
    const struct
    {
        const char* what;
        const char* sharedPath;
        bool sharedChosen;
    } cases[] = {
        { "shared folder exists", "opt/Presets", true },
        { "shared folder missing, parent writable", "opt/new/Presets", true },
        { "a file where the shared folder should be", "blocker", false },
        { "a file on the shared folder's path", "blocker/Presets", false },
    };

    for (const auto& c : cases)
    {
        // A new folder for each case, because create() below makes folders that could change the
        // next case's choice.
        TempFolder temp;
        (temp / "opt/Presets").createDirectory();
        temp.write ("blocker", "not a folder");

        PresetFolder folder (temp / c.sharedPath, temp / "home/Presets");
        const auto expected = c.sharedChosen ? temp / c.sharedPath : temp / "home/Presets";

        EXPECT_EQ (folder.get(), expected) << c.what;
        EXPECT_FALSE ((temp / "home").exists()) << c.what << ": choosing must create nothing";

        ASSERT_TRUE (folder.create().wasOk()) << c.what;
        EXPECT_TRUE (expected.isDirectory()) << c.what;
        // Asked again once the folder exists: creating it must not flip the choice.
        EXPECT_EQ (folder.get(), expected) << c.what;
    }
}

TEST (PresetFolder, CreateReportsWhenNeitherFolderCanBeMade)
{
    TempFolder temp;
    temp.write ("blocker", "not a folder");
    // Both paths run through the plain file, so neither folder can be made. The error has to name
    // the personal one, the fallback.
    PresetFolder folder (temp / "blocker/shared", temp / "blocker/personal");

    const auto result = folder.create();
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ((temp / "blocker/personal").getFullPathName()))
        << result.getErrorMessage();
}

TEST (PresetFolder, ListsDirectSubFoldersOnly)
{
    TempFolder temp;
    PresetFolder folder (temp / "Presets", temp / "personal");
    EXPECT_TRUE (folder.listSubFolders().isEmpty()) << "a missing folder lists nothing";

    for (auto* dir : { "Presets/Drums", "Presets/Vocals", "Presets/.hidden", "Presets/Drums/Deeper" })
        (temp / dir).createDirectory();
    temp.write ("Presets/Top.qxp", "x");
    temp.write ("Presets/notes.txt", "x");

    // Sorted so that the check does not depend on the order the disk gives. The sort minds case,
    // and "." comes before letters. "Deeper" must be missing because it lies one level further
    // down.
    auto names = folder.listSubFolders();
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ ".hidden", "Drums", "Vocals" }));
}
