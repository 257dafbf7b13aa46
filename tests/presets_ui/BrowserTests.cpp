/*
 * Drives the preset browser as a user would, on real preset files in a temporary folder and a real
 * processor, and checks what it lists, loads and leaves unchanged. Folders are scanned on a
 * separate thread, so the tests pump messages until the list or the tree's rows have caught up
 * before they look. Being open is held in two places, the component's visibility and browserFlag,
 * which have to agree. The later tests share one folder of 20000 presets to catch freezes, slow
 * closing and lost scroll positions during long scans.
 */
#include "presets/PresetFiles.h"
#include "presets_ui/UiSupport.h"
#include "ui/QXMIDIbrowser.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
// Reads the parameter's current value in its own units, such as 6.0 for band8id, not scaled to
// 0..1. The ID must exist: getRawParameterValue gives null for an unknown one, and the result is
// dereferenced here.
float param (ZervalAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

/** A preset folder with presets, a sub-folder, an empty sub-folder and files that are not
        presets; the browser at the size the editor gives it, open. */
class Browser : public PresetUiTest
{
protected:
    void SetUp() override
    {
        // The name inside the file differs from the file name, so a test can tell which of the two
        // is displayed after loading.
        writePreset ("Presets/Top.qxp", "Top Inner", { { "band8id", 6.0f }, { "dtype", 1.0f } });
        writePreset ("Presets/Drums/Kick.qxp", "Kick", { { "band9id", -3.0f } });
        writePreset ("Presets/.Hidden.qxp", "Hidden");
        temp.write ("Presets/Broken.qxp", "not a state blob");
        temp.write ("Presets/notes.txt", "not a preset");
        (temp / "Presets/Empty").createDirectory();

        // Built after the files are written, so its first scan already finds them.
        browser = std::make_unique<QXMIDIbrowser> (processor.getStateStore(), processor.getPresetFolder(),
            browserFlag);
        browser->setBounds (-140, 76, 1704, 484);
        open();
        // The scan runs on another thread while this one keeps handling messages. The tree is then
        // refreshed from the finished list, because tests look up rows straight away without
        // waiting.
        ASSERT_TRUE (pumpUntil ([this] { return ! browser->directoryList.isStillLoading(); }));
        browser->fileTree.refresh();
    }

    void TearDown() override
    {
        // Dialogs go first, then the browser, while the processor whose state store and folder it
        // was given still exists.
        closeEverything();
        browser.reset();
    }

    void open()
    {
        browserFlag.shown = true;
        browser->setVisible (true);
    }

    // isOpen and isClosed are not opposites: when visibility and flag disagree both are false, so
    // a half-closed browser fails either check.
    bool isOpen() const { return browser->isVisible() && browserFlag.shown; }

    bool isClosed() const { return ! browser->isVisible() && ! browserFlag.shown; }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < browser->directoryList.getNumFiles(); ++i)
            names.add (browser->directoryList.getFile (i).getFileName());

        // Sorted with case minded, so comparisons do not depend on the list's own order, which
        // puts folders before files.
        names.sort (false);
        return names;
    }

    /** The tree's row for a file, as the user double-clicks it. */
    juce::TreeViewItem* rowFor (const juce::File& file) const
    {
        // Searches the top level only, comparing full paths. The result is null for a file inside
        // a sub-folder, for one not listed yet and for a tree without a root, so callers check it
        // before use.
        auto* root = browser->fileTree.getRootItem();

        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (root->getSubItem (i)->getUniqueName() == file.getFullPathName())
                return root->getSubItem (i);

        return nullptr;
    }

    // The processor's whole saved state as bytes. Comparing two of these shows that an action
    // changed nothing, the preset's name included.
    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    std::unique_ptr<QXMIDIbrowser> browser;
};
} // namespace

TEST_F (Browser, ListsPresetsAndEveryFolderScannedOnItsOwnThread)
{
    EXPECT_EQ (browser->directoryList.getDirectory(), presetFolder());
    // The hidden preset and the text file are left out. Broken.qxp is listed although its content
    // is no preset: that shows only when it is loaded.
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Broken.qxp", "Drums", "Empty", "Top.qxp" }));
    EXPECT_EQ (browser->directoryList.getTimeSliceThread().getThreadName(), "Preset Folder Scanning Thread");
    EXPECT_TRUE (browser->directoryList.getTimeSliceThread().isThreadRunning());
    EXPECT_EQ (browser->fileTree.getItemHeight(), 40);
    // The tree ends at the browser's right edge: 1104 + 600 = 1704.
    EXPECT_EQ (browser->fileTree.getBounds(), juce::Rectangle<int> (1104, 30, 600, 484));
}

TEST_F (Browser, AMissingPresetFolderListsNothing)
{
    // Swapped before the second browser is built, so that one starts on the missing folder. The
    // empty result counts only once its scan has ended, hence the wait.
    processor.getPresetFolder() = zerval::PresetFolder (temp / "nowhere/Presets", temp / "personal");
    QXMIDIbrowser empty (processor.getStateStore(), processor.getPresetFolder(), browserFlag);
    ASSERT_TRUE (pumpUntil ([&empty] { return ! empty.directoryList.isStillLoading(); }));
    EXPECT_EQ (empty.directoryList.getNumFiles(), 0);
}

TEST_F (Browser, OverlayClicksLeftOfThePanelLimitClose)
{
    // A click closes when x is below 1450 and y below 468. The pairs 1449/1450 at y 10 and 467/468
    // at x 10 pin both limits to the pixel. The point (1200, 10) is within the tree's columns but
    // above its top at y 30, so it still closes.
    const struct
    {
        int x, y;
        bool closes;
    } cases[] = {
        { 0, 0, true },
        { 1449, 10, true },
        { 1200, 10, true },
        { 10, 467, true },
        { 1450, 10, false },
        { 1600, 300, false },
        { 10, 468, false },
        { 1449, 483, false },
    };

    for (const auto& c : cases)
    {
        // Opened again for each case, since a closing click in the case before leaves the browser
        // hidden.
        open();
        click (*browser, { c.x, c.y });
        EXPECT_TRUE (c.closes ? isClosed() : isOpen()) << c.x << ", " << c.y;
    }
}

TEST_F (Browser, DoubleClickOnAPresetLoadsItAndCloses)
{
    const auto file = presetFolder().getChildFile ("Top.qxp");
    // Gives the state a name that is in no file, so the name seen after loading must have come
    // from the preset.
    zerval::presets::rename (processor.getStateStore(), "Before");

    auto* row = rowFor (file);
    ASSERT_NE (row, nullptr);
    // Called on the row itself, so rowFor decides which file is opened, not the point in the
    // event.
    row->itemDoubleClicked (mouseEventAt (browser->fileTree, { 1, 1 }, 2));

    EXPECT_TRUE (isClosed());
    EXPECT_EQ (zerval::presets::displayName (processor.getValueTreeState().state), "Top Inner");
    EXPECT_FLOAT_EQ (param (processor, "band8id"), 6.0f);
    EXPECT_FLOAT_EQ (param (processor, "dtype"), 1.0f);
    EXPECT_EQ (topAlert(), nullptr);
}

TEST_F (Browser, DoubleClickOnAFolderOpensItInTheTreeAndKeepsTheBrowser)
{
    auto* row = rowFor (presetFolder().getChildFile ("Drums"));
    ASSERT_NE (row, nullptr);
    const auto before = state();

    row->itemDoubleClicked (mouseEventAt (browser->fileTree, { 1, 1 }, 2));

    EXPECT_TRUE (isOpen());
    EXPECT_TRUE (row->isOpen());
    EXPECT_EQ (state(), before);
    // The row opens at once, but its children come from a scan of their own, so they are waited
    // for. Until then it may have none.
    ASSERT_TRUE (pumpUntil ([row] { return row->getNumSubItems() == 1; }));
    EXPECT_EQ (row->getSubItem (0)->getUniqueName(),
        presetFolder().getChildFile ("Drums/Kick.qxp").getFullPathName());
}

TEST_F (Browser, APresetThatDoesNotLoadClosesTheBrowserAndSaysSo)
{
    const auto file = presetFolder().getChildFile ("Broken.qxp");
    zerval::presets::rename (processor.getStateStore(), "Before");
    // Taken after the rename, so the comparison below also proves that a failed load keeps the
    // name "Before".
    const auto before = state();

    browser->fileDoubleClicked (file);

    EXPECT_TRUE (isClosed());
    EXPECT_EQ (state(), before);
    ASSERT_NE (topAlert(), nullptr);
    EXPECT_EQ (topAlert()->getName(), "Preset not loaded");
    EXPECT_TRUE (topAlert()->getDescription().contains (file.getFullPathName()))
        << topAlert()->getDescription();
}

// With 100 000 presets the message thread waited on the list's lock while the scanner sorted the
// whole list again for every file: the browser never filled and the app could not be closed.
TEST_F (Browser, ALargeFolderIsListedWholeInNaturalOrderWithoutHanging)
{
    constexpr int count = 20000;
    const auto large = temp / "Large";

    for (int i = 0; i < count; ++i)
        large.getChildFile ("Preset " + juce::String (i + 1) + ".qxp").create();

    processor.getPresetFolder() = zerval::PresetFolder (large, temp / "personal");
    QXMIDIbrowser big (processor.getStateStore(), processor.getPresetFolder(), browserFlag);
    big.setBounds (-140, 76, 1704, 484);

    auto* root = big.fileTree.getRootItem();
    ASSERT_NE (root, nullptr);
    // Waits for the tree's rows rather than for the list, because the tree is filled from the list
    // and can lag behind it.
    ASSERT_TRUE (pumpUntil ([root] { return root->getNumSubItems() == count; }, 120000))
        << root->getNumSubItems() << " rows";

    // In natural order row i holds "Preset i+1", so row 9 is "Preset 10". Plain text order would
    // put "Preset 10" right after "Preset 1".
    EXPECT_EQ (root->getSubItem (0)->getUniqueName(), large.getChildFile ("Preset 1.qxp").getFullPathName());
    EXPECT_EQ (root->getSubItem (9)->getUniqueName(), large.getChildFile ("Preset 10.qxp").getFullPathName());
    EXPECT_EQ (root->getSubItem (count - 1)->getUniqueName(),
        large.getChildFile ("Preset 20000.qxp").getFullPathName());

    // Painting the open browser draws only the rows in view.
    juce::Image image (juce::Image::ARGB, 1704, 484, true);
    juce::Graphics g (image);
    big.paintEntireComponent (g, false);
}

TEST_F (Browser, RefreshShowsPresetsSavedSinceTheLastScan)
{
    ASSERT_TRUE (
        zerval::presets::save (processor.getStateStore(), processor.getPresetFolder(), "New One", "None")
            .result.wasOk());
    // The wait below relies on the list counting as loading by the time refresh() returns;
    // otherwise the old list would be checked.
    browser->directoryList.refresh();
    ASSERT_TRUE (pumpUntil ([this] { return ! browser->directoryList.isStillLoading(); }));
    EXPECT_TRUE (listedNames().contains ("New One.qxp"));
}

// A rescan made every row anew: the selection went, and a long list jumped back to its top.
TEST_F (Browser, ARescanChangesOnlyTheRowsThatChanged)
{
    // These pointers are compared with the rows found after the rescan: an unchanged file must
    // keep the very same item, not get an equal new one.
    auto* drums = rowFor (presetFolder().getChildFile ("Drums"));
    auto* top = rowFor (presetFolder().getChildFile ("Top.qxp"));
    ASSERT_NE (drums, nullptr);
    ASSERT_NE (top, nullptr);
    drums->setOpen (true);
    ASSERT_TRUE (pumpUntil ([drums] { return drums->getNumSubItems() == 1; }));
    top->setSelected (true, true);

    // One file is added and one removed before a single rescan, so rows must be both inserted and
    // dropped around the ones that stay.
    writePreset ("Presets/Middle.qxp", "Middle");
    ASSERT_TRUE (presetFolder().getChildFile ("Broken.qxp").deleteFile());
    browser->fileTree.refreshIfChanged();
    ASSERT_TRUE (
        pumpUntil ([this] { return rowFor (presetFolder().getChildFile ("Middle.qxp")) != nullptr; }));

    juce::StringArray rows;
    auto* root = browser->fileTree.getRootItem();

    for (int i = 0; i < root->getNumSubItems(); ++i)
        rows.add (juce::File (root->getSubItem (i)->getUniqueName()).getFileName());

    EXPECT_EQ (rows, juce::StringArray ({ "Drums", "Empty", "Middle.qxp", "Top.qxp" }));
    EXPECT_EQ (rowFor (presetFolder().getChildFile ("Top.qxp")), top);
    EXPECT_TRUE (top->isSelected());
    EXPECT_EQ (rowFor (presetFolder().getChildFile ("Drums")), drums);
    EXPECT_TRUE (drums->isOpen());
    EXPECT_EQ (drums->getNumSubItems(), 1);
}

namespace
{
/** A browser on a folder of many presets, made once for the tests that watch a long scan. */
class LargeFolderBrowser : public PresetUiTest
{
protected:
    static constexpr int count = 20000;

    // Runs once for the whole suite, because creating 20000 files for each test would be slow.
    // Tests share the folder and must leave it as they found it.
    static void SetUpTestSuite()
    {
        large = std::make_unique<TempFolder>();

        for (int i = 0; i < count; ++i)
            (*large / ("Preset " + juce::String (i + 1) + ".qxp")).create();
    }

    static void TearDownTestSuite() { large.reset(); }

    // Points the processor at the large folder before the browser is built, so the first scan is
    // already the long one. The scan may still be running when this returns.
    std::unique_ptr<QXMIDIbrowser> openBrowser()
    {
        processor.getPresetFolder() = zerval::PresetFolder (large->get(), temp / "personal");
        auto browser = std::make_unique<QXMIDIbrowser> (processor.getStateStore(),
            processor.getPresetFolder(), browserFlag);
        browser->setBounds (-140, 76, 1704, 484);
        return browser;
    }

    // A tree without a root counts as having no rows, so this can be polled at any time.
    static int numRows (QXMIDIbrowser& browser)
    {
        auto* root = browser.fileTree.getRootItem();
        return root != nullptr ? root->getNumSubItems() : 0;
    }

    static std::unique_ptr<TempFolder> large;
};

std::unique_ptr<TempFolder> LargeFolderBrowser::large;

/** Notes the longest time between two ticks of a timer on the message thread. */
struct TickGaps : public juce::Timer
{
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        // The first tick has no earlier one to measure from; last stays 0.0 until then. Ticks at
        // 100, 105 and 140 ms give gaps of 5 and 35, so longestMs ends at 35.
        if (last > 0.0)
            longestMs = std::max (longestMs, now - last);

        last = now;
        ++ticks;
    }

    double last = 0.0, longestMs = 0.0;
    int ticks = 0;
};
} // namespace

// The message thread waited on the list's lock while the scanner sorted the whole list again for
// every file: the window froze for as long as the scan ran. The bound only catches such a freeze.
TEST_F (LargeFolderBrowser, TheMessageThreadKeepsRunningWhileALargeFolderIsListed)
{
    // Declared first and so destroyed last: it still stands while the browser is torn down.
    const HangGuard guard ("listing a large folder", std::chrono::minutes (5));
    auto browser = openBrowser();
    TickGaps gaps;
    // The callback needs the message thread, so any stretch in which that thread is blocked shows
    // up as a gap far above 5 ms.
    gaps.startTimer (5);

    const bool listedWhole = pumpUntil ([&browser] { return numRows (*browser) == count; }, 120000);
    gaps.stopTimer();

    EXPECT_TRUE (listedWhole) << numRows (*browser) << " rows";
    // A gap takes two ticks. With fewer, longestMs would stay 0 and the bound below would pass
    // without having measured anything.
    EXPECT_GT (gaps.ticks, 1);
    EXPECT_LT (gaps.longestMs, 2000.0) << "the message thread stopped for " << gaps.longestMs << " ms";
}

// Closing the editor, or the app, while the browser scans has to come back without waiting for
// the scan to end.
TEST_F (LargeFolderBrowser, ClosingTheBrowserWhileItScansReturnsPromptly)
{
    const HangGuard guard ("closing the browser mid-scan", std::chrono::minutes (5));

    for (const int rows : { 0, 1 })
    {
        auto browser = openBrowser();

        // Closed at once, or once the first rows are shown.
        if (rows > 0)
        {
            ASSERT_TRUE (pumpUntil ([&browser] { return numRows (*browser) > 0; }, 60000));
        }

        const bool midScan = browser->directoryList.isStillLoading();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        browser.reset();
        const auto closeMs = juce::Time::getMillisecondCounterHiRes() - start;

        // Closed at once, the browser must still be scanning, or the test would prove nothing.
        // When it waited for rows the scan may already have ended, so either state is accepted.
        EXPECT_TRUE (midScan || rows > 0);
        EXPECT_LT (closeMs, 3000.0) << (midScan ? "mid-scan" : "after the scan");
    }
}

TEST_F (LargeFolderBrowser, ARescanKeepsTheListWhereItWasScrolledTo)
{
    const HangGuard guard ("rescanning a large folder", std::chrono::minutes (5));
    auto browser = openBrowser();
    ASSERT_TRUE (pumpUntil ([&browser] { return numRows (*browser) == count; }, 120000));

    auto* viewport = browser->fileTree.getViewport();
    // Rows are 40 pixels high, so this puts row 5000 at the top of the view, at y = 200000.
    viewport->setViewPosition (0, 40 * 5000);
    pumpMessages (50);
    const auto scrolledTo = viewport->getViewPositionY();
    ASSERT_GT (scrolledTo, 0);

    // Sorts before every other preset, so its row is inserted above the part in view, where it
    // could move the scroll position.
    const auto added = large->get().getChildFile ("Preset 0.qxp");
    ASSERT_TRUE (added.create());
    browser->fileTree.refreshIfChanged();
    // Both conditions are needed: the list can be finished before the tree has taken over the
    // extra row.
    const bool listedAgain = pumpUntil ([&browser]
        { return ! browser->directoryList.isStillLoading() && numRows (*browser) == count + 1; },
        120000);
    pumpMessages (50);
    // Removed before the assertion, which may leave the test early: the folder is shared, and
    // other tests expect exactly count presets in it.
    added.deleteFile();

    ASSERT_TRUE (listedAgain) << numRows (*browser) << " rows";
    EXPECT_EQ (viewport->getViewPositionY(), scrolledTo);
}
