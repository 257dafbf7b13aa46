/*
 * Drives the preset header as a user would and checks the results: its two hot areas, the menu and
 * mode items, the preset folder, the About box and the Save Preset dialog. The fixture builds one
 * header on the processor's state and swaps the file manager call for a lambda that records
 * folders in `opened`. Menus are flattened into lists and compared with one expected table.
 * Dialogs close through posted messages, so tests pump the message loop until topAlert() changes,
 * and loops call closeEverything() so that one case cannot leak into the next.
 */
#include "presets/PresetFiles.h"
#include "presets/ScopedEnvironment.h"
#include "presets_ui/UiSupport.h"
#include "ui/AboutBox.h"
#include "ui/MorvekMenuHeader.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
// The parts of a popup menu item that the tests compare, as a plain value. Separators and section
// headers become lines of their own, so their place in the menu counts too.
struct MenuLine
{
    int id;
    juce::String text;
    bool ticked, separator, sectionHeader;

    // EXPECT_EQ on two vectors compares element by element through this operator, so a field added
    // to the struct goes untested until it is added here.
    bool operator== (const MenuLine& other) const
    {
        return id == other.id && text == other.text && ticked == other.ticked && separator == other.separator
               && sectionHeader == other.sectionHeader;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuLine. A ticked item 2 prints as "2 'Analog Mode' ticked".
std::ostream& operator<< (std::ostream& out, const MenuLine& line)
{
    return out << line.id << " '" << line.text << "'" << (line.ticked ? " ticked" : "")
               << (line.separator ? " separator" : "") << (line.sectionHeader ? " header" : "");
}

// Reads the top level only, since the iterator does not enter submenus unless told to.
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // MenuLine has no enabled field, so a disabled item is reported here. EXPECT lets the rest
        // of the menu still be collected.
        EXPECT_TRUE (item.isEnabled) << item.text;
        lines.push_back ({ item.itemID, item.text, item.isTicked, item.isSeparator, item.isSectionHeader });
    }

    return lines;
}

// Takes the id of the ticked item, not the mode. Header and separators carry id 0, and an id other
// than 2, 3 or 4 gives a menu without a tick.
std::vector<MenuLine> expectedMenu (int tickedId)
{
    return { { 0, "Settings", false, false, true }, { 1, "Open Preset Folder", false, false, false },
        { 0, "", false, true, false }, { 2, "Analog Mode", tickedId == 2, false, false },
        { 3, "Analog Mode 2", tickedId == 3, false, false },
        { 4, "Digital Mode", tickedId == 4, false, false }, { 0, "", false, true, false },
        { 5, "About...", false, false, false } };
}

// The mode is given in the parameter's own units (0, 1 or 2 in these tests) and converted, because
// setValueNotifyingHost takes a value normalised to 0 to 1.
void setMode (ZervalAudioProcessor& processor, int mode)
{
    auto* param = processor.getValueTreeState().getParameter ("dtype");
    param->setValueNotifyingHost (param->convertTo0to1 ((float) mode));
}

/** A header placed as the editor places it, in a window so dialogs have a home. */
class Header : public PresetUiTest
{
protected:
    Header()
    {
        // The tests give positions in the header's own coordinates. With this origin the header's
        // point (1566, 16) lies at (1426, 14) in the space the bounds are measured in.
        header.setBounds (-140, -2, 1704, 81);
        // Keeps the tests from starting a real file manager. `openerWorks` is read at each call,
        // so a test can change the outcome after the header is built.
        header.openFolderInFileManager = [this] (const juce::File& folder)
        {
            opened.add (folder);
            return openerWorks;
        };
    }

    /** Opens the Save Preset dialog, fills it in and answers it. */
    void answerSaveDialog (const juce::String& name, const juce::String& folder, const juce::String& button)
    {
        auto* dialog = header.openSaveDialog();
        dialog->getTextEditor ("text")->setText (name);
        auto* choice = dialog->getComboBoxComponent ("Folder");

        // The folder is picked by its text. Without a match the selection stays as it was, and the
        // check after the loop reports it.
        for (int i = 0; i < choice->getNumItems(); ++i)
            if (choice->getItemText (i) == folder)
                choice->setSelectedItemIndex (i);

        // A failed ASSERT leaves only this helper, with the dialog unanswered; the calling test
        // carries on.
        ASSERT_EQ (choice->getText(), folder);
        dialog->triggerButtonClick (button);
        // The click is posted as a message, so the dialog closes while pumping. From here the
        // pointer is compared but not dereferenced, as the dialog may already be deleted.
        ASSERT_TRUE (pumpUntil ([dialog] { return topAlert() != dialog; }));
    }

    // Lists files and folders at any depth as relative paths, such as "Drums" and
    // "Drums/Kick.qxp". The directory scan promises no order, hence the sort.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            names.add (f.getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

    MorvekMenuHeader header { processor.getStateStore(), processor.getPresetFolder(), browserFlag };
    juce::Array<juce::File> opened;
    bool openerWorks = true;
};
} // namespace

// Pins both areas to the pixel: x 1566 to 1623 for saving and 1628 to 1685 for the menu, y 16 to
// 75 for both, ends included. Each is 58 by 60 pixels, and the four columns from 1624 to 1627
// between them do nothing.
TEST_F (Header, HotAreasOpenTheDialogOrTheMenuWithInclusiveBounds)
{
    enum Opens
    {
        nothing,
        dialog,
        menu
    };

    const struct
    {
        int x, y;
        Opens opens;
    } cases[] = {
        { 1566, 16, dialog },
        { 1623, 75, dialog },
        { 1565, 16, nothing },
        { 1566, 15, nothing },
        { 1600, 76, nothing },
        { 1624, 40, nothing },
        { 1625, 40, nothing },
        { 1626, 40, nothing },
        { 1627, 40, nothing },
        { 1628, 16, menu },
        { 1685, 75, menu },
        { 1686, 40, nothing },
        { 1685, 76, nothing },
        { 100, 40, nothing },
    };

    for (const auto& c : cases)
    {
        const auto expectedArea = c.opens == dialog ? MorvekMenuHeader::HotArea::save
                                  : c.opens == menu ? MorvekMenuHeader::HotArea::menu
                                                    : MorvekMenuHeader::HotArea::none;
        EXPECT_EQ (MorvekMenuHeader::hotAreaAt ({ c.x, c.y }), expectedArea) << c.x << ", " << c.y;

        // The pure lookup above and a real click must agree for the same point. The pumping lets
        // messages posted by the click run before windows are counted.
        click (header, { c.x, c.y });
        pumpMessages (10);

        auto* alert = topAlert();
        EXPECT_EQ (alert != nullptr && alert->getName() == "Save Preset", c.opens == dialog)
            << c.x << ", " << c.y;
        EXPECT_EQ (numOpenMenus(), c.opens == menu ? 1 : 0) << c.x << ", " << c.y;
        closeEverything();
    }
}

TEST_F (Header, MenuListsItsItemsAndTicksTheCurrentMode)
{
    const struct
    {
        // Item ids follow the menu's order while modes do not: modes 0 and 1 tick items 3 and 4,
        // but mode 2 ticks item 2.
        int mode, tickedId;
    } cases[] = { { 0, 3 }, { 1, 4 }, { 2, 2 } };

    for (const auto& c : cases)
    {
        setMode (processor, c.mode);
        EXPECT_EQ (linesOf (header.rebuildMenu()), expectedMenu (c.tickedId)) << "mode " << c.mode;
    }
}

TEST_F (Header, ModeItemsSetTheModeParameterAndTheNextMenuFollows)
{
    // The same mapping read from item to mode. Each row picks another mode than the row before, so
    // a choice that had no effect would show.
    const struct
    {
        int itemId, mode;
    } cases[] = { { 4, 1 }, { 2, 2 }, { 3, 0 } };

    for (const auto& c : cases)
    {
        header.menuItemChosen (c.itemId);
        EXPECT_EQ ((int) processor.getValueTreeState().getParameterAsValue ("dtype").getValue(), c.mode);
        EXPECT_EQ (linesOf (header.rebuildMenu()), expectedMenu (c.itemId)) << "after item " << c.itemId;
    }

    // A mode chosen elsewhere (the mode chooser) shows at the next opening too.
    setMode (processor, 2);
    EXPECT_EQ (linesOf (header.rebuildMenu()), expectedMenu (2));

    // Dismissing the menu, or an id it does not hold, changes nothing.
    for (int id : { 0, 6, -1 })
    {
        header.menuItemChosen (id);
        // Still 2 from the setMode call above, read in the parameter's own units rather than
        // normalised.
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue ("dtype")->load(), 2.0f) << id;
        EXPECT_EQ (topAlert(), nullptr) << id;
    }

    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (Header, OpenPresetFolderCreatesTheFolderInUseAndHandsItOver)
{
    header.menuItemChosen (MorvekMenuHeader::openPresetFolder);
    // ASSERT, because the lines below index the array. `opened` keeps growing through the test, so
    // the second half expects 2.
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], presetFolder());
    // The fixture starts without this folder, as CancelSavesNothing also relies on, so its
    // presence shows that choosing the item created it.
    EXPECT_TRUE (presetFolder().isDirectory());

    // With the shared folder unusable, the personal one is created and opened.
    temp.write ("blocked", "a file");
    // "blocked" is a plain file, so no folder can be created beneath it, whatever rights the test
    // runs with. The new value is assigned through the processor's reference after the header was
    // built, so the header must pick up the change.
    processor.getPresetFolder() = zerval::PresetFolder (temp / "blocked/Presets", temp / "personal/Presets");
    header.menuItemChosen (MorvekMenuHeader::openPresetFolder);
    ASSERT_EQ (opened.size(), 2);
    EXPECT_EQ (opened[1], temp / "personal/Presets");
    EXPECT_TRUE (opened[1].isDirectory());
    EXPECT_EQ (topAlert(), nullptr);
}

TEST_F (Header, TheDesktopOpenerIsUsedWhenItIsOnThePath)
{
    const auto bin = temp / "bin";
    const auto marker = temp / "opened.txt";
    bin.createDirectory();

    // Without xdg-open nothing can show the folder.
    {
        // PATH names just one empty folder here, and the block limits the override to this check.
        ScopedEnvironment path ("PATH", bin.getFullPathName());
        EXPECT_FALSE (MorvekMenuHeader::openWithDesktop (presetFolder()));
    }

    // A stand-in xdg-open notes what it was asked to open.
    const auto opener =
        temp.write ("bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + marker.getFullPathName() + "'\n");
    // A script without the execute permission could not be launched.
    ASSERT_TRUE (opener.setExecutePermission (true));
    const auto folder = temp / "My Presets"; // a space to survive the shell
    folder.createDirectory();
    {
        // The test's folder comes first, so its script is found before an xdg-open installed in
        // /usr/bin.
        ScopedEnvironment path ("PATH", bin.getFullPathName() + ":/usr/bin:/bin");
        EXPECT_TRUE (MorvekMenuHeader::openWithDesktop (folder));
    }

    // The script runs as its own process and may finish after openWithDesktop returns. The shell
    // creates the marker before echo fills it, so the wait is for text, not for the file.
    ASSERT_TRUE (pumpUntil ([&marker] { return marker.loadFileAsString().trim().isNotEmpty(); }, 5000));
    // Split at the space, the path would reach the script as two arguments and the marker would
    // end in "My".
    EXPECT_EQ (marker.loadFileAsString().trim(), folder.getFullPathName());
}

TEST_F (Header, OpenPresetFolderSaysWhereThePresetsAreWhenNoFileManagerStarts)
{
    openerWorks = false;
    header.menuItemChosen (MorvekMenuHeader::openPresetFolder);

    // No pumping here: the message must already be up when menuItemChosen returns.
    ASSERT_NE (topAlert(), nullptr);
    EXPECT_TRUE (topAlert()->getDescription().contains (presetFolder().getFullPathName()))
        << topAlert()->getDescription();
}

TEST_F (Header, AboutItemShowsTheAboutBox)
{
    header.menuItemChosen (MorvekMenuHeader::about);
    ASSERT_TRUE (pumpUntil ([] { return topAlert() != nullptr; }));

    auto* about = topAlert();
    EXPECT_EQ (about->getName(), "Zerval");
    EXPECT_EQ (about->getNumButtons(), 1);
    EXPECT_NE (findButton (*about, "Ok"), nullptr);
}

TEST (AboutBox, VersionThenCreditsInTheirLineLayout)
{
    const auto lines = juce::StringArray::fromLines (zerval::ui::aboutMessage());

    // Stops here on a wrong count, since the checks below address lines by fixed index. Text
    // belongs at 0, 2 to 4, 6 to 8, 10, 11 and 13.
    ASSERT_EQ (lines.size(), 14) << zerval::ui::aboutMessage();
    EXPECT_EQ (lines[0], "Version 2.0.1");

    // Blank lines exactly where the layout has them, text everywhere else.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_EQ (lines[i].isEmpty(), i == 1 || i == 5 || i == 9 || i == 12) << i << ": " << lines[i];

    EXPECT_TRUE (lines[10].containsWholeWord ("Quorlax")) << lines[10];
    EXPECT_TRUE (lines[10].containsAnyOf ("0123456789")) << "the year";
    EXPECT_TRUE (lines[11].startsWith ("https://")) << lines[11];
    EXPECT_TRUE (lines[13].contains ("Zerval")) << lines[13];
}

//==============================================================================
TEST_F (Header, SaveDialogStartsWithTheStoredNameAndOffersTheSubFolders)
{
    (temp / "Presets/Drums").createDirectory();
    (temp / "Presets/Vocals").createDirectory();
    (temp / "Presets/Factory").createDirectory(); // the factory presets' folder is never offered

    // The null round must come first: it needs a state without a stored name, and the rename of
    // the second round stays in the store.
    for (const auto* stored : { (const char*) nullptr, "Warm Bus" })
    {
        if (stored != nullptr)
            zerval::presets::rename (processor.getStateStore(), stored);

        auto* dialog = header.openSaveDialog();
        EXPECT_EQ (dialog->getName(), "Save Preset");
        EXPECT_EQ (dialog->getTextEditorContents ("text"), stored != nullptr ? stored : "")
            << "empty while no name is set, although the display reads Default";

        auto* choice = dialog->getComboBoxComponent ("Folder");
        ASSERT_NE (choice, nullptr);
        // "None" and the two ordinary folders; a fourth entry would mean Factory had slipped in.
        ASSERT_EQ (choice->getNumItems(), 3);
        EXPECT_EQ (choice->getItemText (0), "None");
        EXPECT_EQ (choice->getText(), "None");
        // Sorted before comparing, so the test does not depend on the order in which the folders
        // are offered.
        juce::StringArray subFolders { choice->getItemText (1), choice->getItemText (2) };
        subFolders.sort (false);
        EXPECT_EQ (subFolders, juce::StringArray ({ "Drums", "Vocals" }));

        EXPECT_NE (findButton (*dialog, "OK"), nullptr);
        EXPECT_NE (findButton (*dialog, "Cancel"), nullptr);
        closeEverything();
    }
}

TEST_F (Header, SaveDialogWritesThePresetIntoTheChosenFolder)
{
    (temp / "Presets/Drums").createDirectory();

    // The chosen sub-folder decides where the file goes, and "None" below means the preset folder
    // itself. The shown name follows the save.
    answerSaveDialog ("Kick", "Drums", "OK");
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray ({ "Drums", "Drums/Kick.qxp" }));
    EXPECT_EQ (header.presetsButton.getShownName(), "Kick");

    answerSaveDialog ("Top", "None", "OK");
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray ({ "Drums", "Drums/Kick.qxp", "Top.qxp" }));
    EXPECT_EQ (topAlert(), nullptr) << "a save that worked says nothing";
}

TEST_F (Header, CancelSavesNothing)
{
    zerval::presets::rename (processor.getStateStore(), "Before");
    answerSaveDialog ("Other", "None", "Cancel");

    // Even the preset folder must not appear, so cancelling has to end before anything is created
    // on disk.
    EXPECT_FALSE (presetFolder().exists());
    EXPECT_EQ (header.presetsButton.getShownName(), "Before");
}

TEST_F (Header, ABlankNameIsRefusedWithAMessage)
{
    // Spaces alone count as blank too. The helper waits for the save dialog to go, then a second
    // wait catches the message that follows it.
    for (auto* blank : { "", "   " })
    {
        answerSaveDialog (blank, "None", "OK");
        ASSERT_TRUE (pumpUntil ([] { return topAlert() != nullptr; })) << "'" << blank << "'";
        EXPECT_EQ (topAlert()->getName(), "Preset not saved");
        EXPECT_TRUE (topAlert()->getDescription().contains ("name"));
        closeEverything();
    }

    EXPECT_FALSE (presetFolder().exists());
    EXPECT_EQ (header.presetsButton.getShownName(), "Default");
}

TEST_F (Header, AFailedWriteNamesTheFileAndTheReasonAndKeepsTheOldName)
{
    (temp / "Presets/Blocked.qxp").createDirectory();
    // A folder already sits at the path the preset would take, so the write must fail. The name
    // set here must survive, which means the new name may be stored only after a successful write.
    zerval::presets::rename (processor.getStateStore(), "Before");

    answerSaveDialog ("Blocked", "None", "OK");
    ASSERT_TRUE (pumpUntil ([] { return topAlert() != nullptr; }));

    const auto message = topAlert()->getDescription();
    EXPECT_EQ (topAlert()->getName(), "Preset not saved");
    EXPECT_TRUE (message.contains ((temp / "Presets/Blocked.qxp").getFullPathName())) << message;
    EXPECT_TRUE (message.contains ("folder of that name")) << message;
    EXPECT_EQ (header.presetsButton.getShownName(), "Before");
}
