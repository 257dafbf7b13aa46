/*
 * Builds whole editors on real processors and checks how their parts work together: the layout at
 * two sizes, the fading of the browser, the header's toggle, the copying and rescanning of
 * presets, and the skins of dialogs, menus and windows. Showing the browser goes through
 * setBrowserShown or a click on the header's name display, and fades and scans then finish while
 * messages are pumped. Tests that click or watch a fade first put the editor on the desktop. The
 * look-and-feel tests build their own processors, and look at what remains skinned as editors are
 * closed one by one.
 */
#include "PluginEditor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets_ui/UiSupport.h"
#include "ui/Notice.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
using WrapperType = juce::AudioProcessor::WrapperType;

// Kept off the desktop by the last argument, yet JUCE still counts it among its top-level windows.
struct Window : public juce::DocumentWindow
{
    Window()
        : juce::DocumentWindow ("Zerval", juce::Colours::black, juce::DocumentWindow::allButtons, false)
    {
    }
};

// Tests the type, not the object, so a skin belonging to any editor passes. Where one particular
// skin matters, the tests compare addresses instead.
bool isMorvekSkin (juce::LookAndFeel& lookAndFeel)
{
    return dynamic_cast<MorvekBrowserSkin*> (&lookAndFeel) != nullptr;
}

/** An editor at its first-run size, as the stand-alone window holds it. */
class EditorWiring : public PresetUiTest
{
protected:
    EditorWiring() { editor = std::make_unique<ZervalAudioProcessorEditor> (processor); }

    // Dialogs and menus are closed while the editor they came from still exists, and the editor
    // goes before the processor it refers to.
    ~EditorWiring() override
    {
        closeEverything();
        editor.reset();
    }

    // Without a window of its own a component never counts as showing in JUCE, so the tests that
    // click or follow a fade call this first.
    void putOnDesktop()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    QXMIDIbrowser& browser() { return editor->getBrowser(); }
    juce::ComponentAnimator& animator() { return editor->getAnimator(); }

    std::unique_ptr<ZervalAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorWiring, CarriesTheHeaderAndAHiddenBrowserBetweenMeterAndLogo)
{
    auto& header = editor->getHeader();
    EXPECT_TRUE (header.isVisible());
    EXPECT_FALSE (browser().isVisible());

    // JUCE paints children in index order, so a higher index lies further in front: the browser
    // covers the header and the meter, while the logo stays above the browser.
    const auto index = [this] (juce::Component& c) { return editor->getIndexOfChildComponent (&c); };
    EXPECT_LT (index (editor->getMeter()), index (header));
    EXPECT_LT (index (header), index (browser()));
    EXPECT_LT (index (browser()), index (editor->getLogo()));
    EXPECT_EQ (browser().directoryList.getDirectory(), presetFolder());
}

TEST_F (EditorWiring, HeaderAndBrowserShowDesignColumns140To1703AtHalfScale)
{
    const struct
    {
        int width, height;
    } sizes[] = { { 782, 282 }, { 1564, 564 } };

    for (const auto& size : sizes)
    {
        editor->setSize (size.width, size.height);
        // The scale against the first size: 1 at 782 x 282 and 2 at 1564 x 564. The expected
        // corners below are given for scale 1 and multiplied by these.
        const float rx = (float) size.width / 782.0f, ry = (float) size.height / 282.0f;

        const struct
        {
            const char* what;
            juce::Component& child;
            juce::Rectangle<int> bounds;
            // Corners follow from the bounds at half scale. For the header, x runs from -140 / 2 =
            // -70 to (-140 + 1704) / 2 = 782, and y from -2 / 2 = -1 to (-2 + 81) / 2 = 39.5. For
            // the browser, y runs from 76 / 2 = 38 to (76 + 484) / 2 = 280.
            juce::Point<float> topLeftInEditor, bottomRightInEditor;
        } cases[] = {
            { "header", editor->getHeader(), { -140, -2, 1704, 81 }, { -70.0f, -1.0f }, { 782.0f, 39.5f } },
            { "browser", browser(), { -140, 76, 1704, 484 }, { -70.0f, 38.0f }, { 782.0f, 280.0f } },
        };

        for (const auto& c : cases)
        {
            // The bounds stay in design units at both sizes. The scaling shows only in
            // getLocalPoint, which takes component transforms into account.
            EXPECT_EQ (c.child.getBounds(), c.bounds) << c.what;

            const auto topLeft = editor->getLocalPoint (&c.child, juce::Point<float> (0.0f, 0.0f));
            const auto bottomRight =
                editor->getLocalPoint (&c.child, juce::Point<float> (1704.0f, (float) c.bounds.getHeight()));
            // Local column 140 lies at -140 + 140 = 0 in the parent, so the 140 columns before it
            // fall outside the editor.
            const auto firstShown = editor->getLocalPoint (&c.child, juce::Point<float> (140.0f, 0.0f));

            EXPECT_NEAR (topLeft.x, c.topLeftInEditor.x * rx, 0.01f) << c.what << " at " << size.width;
            EXPECT_NEAR (topLeft.y, c.topLeftInEditor.y * ry, 0.01f) << c.what << " at " << size.width;
            EXPECT_NEAR (bottomRight.x, c.bottomRightInEditor.x * rx, 0.01f)
                << c.what << " at " << size.width;
            EXPECT_NEAR (bottomRight.y, c.bottomRightInEditor.y * ry, 0.01f)
                << c.what << " at " << size.width;
            EXPECT_NEAR (firstShown.x, 0.0f, 0.01f)
                << c.what << ": design column 140 is the editor's left edge";
        }
    }
}

TEST_F (EditorWiring, ShowingTheBrowserFadesItInAndOut)
{
    putOnDesktop();

    editor->setBrowserShown (true);
    // Waits for the fade to begin, so that the alpha below is read partway and not before the
    // start.
    ASSERT_TRUE (pumpUntil ([this] { return animator().isAnimating (&browser()); }));
    EXPECT_TRUE (browser().isVisible());
    EXPECT_LT (browser().getAlpha(), 1.0f) << "on its way in";

    ASSERT_TRUE (pumpUntil ([this] { return ! animator().isAnimating(); }));
    EXPECT_TRUE (browser().isVisible());
    // The fade has to end at exactly full opacity, not merely near it.
    EXPECT_EQ (browser().getAlpha(), 1.0f);

    // Fading out hides the browser at once and lets a stand-in fade away over it.
    editor->setBrowserShown (false);
    ASSERT_TRUE (pumpUntil ([this] { return ! browser().isVisible(); }));
    EXPECT_TRUE (animator().isAnimating()) << "the stand-in is fading";
    EXPECT_TRUE (pumpUntil ([this] { return ! animator().isAnimating(); }));

    // Hiding a hidden browser changes nothing.
    editor->setBrowserShown (false);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (animator().isAnimating());
}

TEST_F (EditorWiring, TheNameDisplaysToggleOpensTheBrowserAndAnOverlayClickClosesIt)
{
    putOnDesktop();
    auto& nameDisplay = editor->getHeader().presetsButton;

    click (nameDisplay, { 300, 30 });
    ASSERT_TRUE (pumpUntil ([this] { return browser().isVisible() && ! animator().isAnimating(); }));

    // The click lands on the overlay, away from the list, and must take effect at once: nothing is
    // pumped before the checks. The editor's own record has to follow too, not just the
    // visibility.
    click (browser(), { 100, 100 });
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (editor->isBrowserShown());
}

namespace
{
// A sorted copy of the names, so comparisons need not follow the list's own order of folders
// first.
juce::StringArray listedNames (const zerval::presets::PresetListing& list)
{
    juce::StringArray names;

    for (int i = 0; i < list.getNumFiles(); ++i)
        names.add (list.getFile (i).getFileName());

    names.sort (false);
    return names;
}
} // namespace

TEST_F (EditorWiring, OpeningTheBrowserListsPresetsSavedWhileItWasClosedAndTheFactoryFolder)
{
    // The first scan has to be over before the empty list means anything: a scan still running
    // would also show no files.
    ASSERT_TRUE (pumpUntil ([this] { return ! browser().directoryList.isStillLoading(); }));
    EXPECT_EQ (browser().directoryList.getNumFiles(), 0);
    EXPECT_FALSE (presetFolder().getChildFile ("Factory").exists()) << "an editor alone writes nothing";

    ASSERT_TRUE (
        zerval::presets::save (processor.getStateStore(), processor.getPresetFolder(), "Saved Later", "None")
            .result.wasOk());
    editor->setBrowserShown (true);

    // Waits for the expected names rather than for the end of loading, since a list that is not
    // loading may still be the one from before the opening.
    EXPECT_TRUE (pumpUntil (
        [this] {
            return listedNames (browser().directoryList)
                   == juce::StringArray ({ "Factory", "Saved Later.qxp" });
        }))
        << listedNames (browser().directoryList).joinIntoString (", ");

    // Every factory preset must have become a file of its own; two that shared a file name would
    // make this count too low.
    EXPECT_EQ (presetFolder().getChildFile ("Factory").getNumberOfChildFiles (juce::File::findFiles, "*.qxp"),
        zerval::presets::factoryPresets().size());
}

// Every opening of the browser scanned the whole preset folder again.
TEST_F (EditorWiring, ReopeningTheBrowserScansTheFolderAgainOnlyWhenItChanged)
{
    auto& list = browser().directoryList;
    editor->setBrowserShown (true);
    ASSERT_TRUE (pumpUntil ([&list] { return ! list.isStillLoading(); }));
    // Read after the first opening, which creates the factory folder and so changes what is
    // scanned. From here on, only a real change may raise the count.
    const int scans = list.getNumScansStarted();

    // Nothing is pumped in between, so the decision not to scan has to be made within
    // setBrowserShown itself.
    for (int i = 0; i < 3; ++i)
    {
        editor->setBrowserShown (false);
        editor->setBrowserShown (true);
    }

    EXPECT_EQ (list.getNumScansStarted(), scans);

    ASSERT_TRUE (
        zerval::presets::save (processor.getStateStore(), processor.getPresetFolder(), "Saved Since", "None")
            .result.wasOk());
    editor->setBrowserShown (false);
    editor->setBrowserShown (true);
    // The count rises when a scan starts, so it can be checked at once; the new name appears only
    // when results arrive and has to be waited for.
    EXPECT_EQ (list.getNumScansStarted(), scans + 1);
    EXPECT_TRUE (pumpUntil ([&list] { return listedNames (list).contains ("Saved Since.qxp"); }));
}

TEST_F (EditorWiring, AFactoryCopyThatFailsIsNoticedWhenTheBrowserOpens)
{
    // A plain file takes the folder's name, so the folder cannot be created, whatever rights the
    // tests run with.
    temp.write ("Presets/Factory", juce::String ("a file where the factory folder should be"));
    editor->setBrowserShown (true);

    // Checked without pumping: the notice must be up by the time setBrowserShown returns.
    ASSERT_NE (topAlert(), nullptr);
    EXPECT_EQ (topAlert()->getName(), "Factory presets not copied");
    EXPECT_TRUE (
        topAlert()->getDescription().contains (presetFolder().getChildFile ("Factory").getFullPathName()))
        << topAlert()->getDescription();
}

TEST_F (EditorWiring, AfterClosingWithTheBrowserOpenTheFirstToggleClickOpensItAgain)
{
    putOnDesktop();
    click (editor->getHeader().presetsButton, { 300, 30 });
    ASSERT_TRUE (pumpUntil ([this] { return browser().isVisible() && ! animator().isAnimating(); }));

    // The new editor is built before the assignment destroys the old one, so for a moment both
    // exist on the same processor. Neither the old one's open browser nor its closing may leave
    // the new one believing it is open.
    editor = std::make_unique<ZervalAudioProcessorEditor> (processor);
    putOnDesktop();
    pumpMessages (50);
    ASSERT_FALSE (browser().isVisible()) << "a new editor starts with the browser hidden";

    // One click must be enough. If the state "open" had survived from the old editor, this click
    // would only switch it off.
    click (editor->getHeader().presetsButton, { 300, 30 });
    EXPECT_TRUE (pumpUntil ([this] { return browser().isVisible() && ! animator().isAnimating(); }));
    EXPECT_TRUE (editor->isBrowserShown());
}

TEST_F (EditorWiring, DoubleClickLoadUpdatesTheNameDisplay)
{
    // The file is called "Warm" but the preset inside "Warm Inside"; the header must show the
    // inner name.
    writePreset ("Presets/Warm.qxp", "Warm Inside", { { "band8id", 4.0f } });
    editor->setBrowserShown (true);
    ASSERT_TRUE (pumpUntil ([this] { return ! browser().directoryList.isStillLoading(); }));

    browser().fileDoubleClicked (presetFolder().getChildFile ("Warm.qxp"));
    pumpMessages (20);

    EXPECT_FALSE (browser().isVisible());
    EXPECT_EQ (editor->getHeader().presetsButton.getShownName(), "Warm Inside");
    EXPECT_DOUBLE_EQ (editor->getPanel().getKnob (8).getValue(), 4.0) << "the attached knob follows";
}

//==============================================================================
namespace
{
/** The look-and-feel of the one open popup menu window, if any. */
juce::LookAndFeel* openMenuLookAndFeel()
{
    // A popup menu's window is modal in JUCE, and so are open dialogs, so alert windows are passed
    // over. The result is null when no menu is open.
    auto& modals = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* c = modals.getModalComponent (i); dynamic_cast<juce::AlertWindow*> (c) == nullptr)
            return &c->getLookAndFeel();

    return nullptr;
}

/** Two plug-in instances in one host, each with its editor open. */
struct TwoEditors
{
    TwoEditors()
    {
        // Set before the editors are built, because an editor's browser lists the folder from the
        // start. Both instances share one preset folder.
        for (auto& p : processors)
            p.getPresetFolder() = zerval::PresetFolder (temp / "Presets", temp / "personal");

        for (size_t i = 0; i < editors.size(); ++i)
            editors[i] = std::make_unique<ZervalAudioProcessorEditor> (processors[i]);
    }

    // The body runs before the members go, so open windows are closed while the editors still
    // exist.
    ~TwoEditors() { closeEverything(); }

    // Members are destroyed in reverse order: editors first, then the processors they refer to,
    // then the folder.
    TempFolder temp;
    std::array<ZervalAudioProcessor, 2> processors;
    std::array<std::unique_ptr<ZervalAudioProcessorEditor>, 2> editors;
};
} // namespace

TEST (EditorLookAndFeel, EditorsSkinTheirOwnDialogsAndMenusAndLeaveTheDefaultLookAlone)
{
    // Kept from before any editor exists and compared by address later, so even a replacement of
    // the same type would be noticed. It must not be skinned already, or a change made by an
    // editor could go unseen.
    auto& frameworkDefault = juce::LookAndFeel::getDefaultLookAndFeel();
    ASSERT_FALSE (isMorvekSkin (frameworkDefault));

    TwoEditors host;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &frameworkDefault) << "the host's default look";
    EXPECT_EQ (&host.editors[0]->getLookAndFeel(), &host.editors[0]->getDefaultSkin());
    EXPECT_TRUE (isMorvekSkin (host.editors[0]->getHeader().presetsButton.getLookAndFeel()));

    // Closing one editor leaves the other's dialogs and menus skinned.
    host.editors[1].reset();
    auto& header = host.editors[0]->getHeader();

    using Opener = std::function<void()>;
    // Each entry opens one kind of alert window, so the same checks run over all four. The header
    // they capture belongs to the editor that stays open.
    const std::pair<const char*, Opener> dialogs[] = {
        { "Save Preset", [&header] { header.openSaveDialog(); } },
        { "rename", [&header] { header.presetsButton.openRenameDialog(); } },
        { "About box", [&header] { header.menuItemChosen (MorvekMenuHeader::about); } },
        { "notice", [&header]
            { zerval::ui::showNotice ("Preset not saved", "why", header.getTopLevelComponent()); } },
    };

    for (const auto& [what, open] : dialogs)
    {
        open();
        ASSERT_TRUE (pumpUntil ([] { return topAlert() != nullptr; })) << what;
        EXPECT_TRUE (isMorvekSkin (topAlert()->getLookAndFeel())) << what;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &frameworkDefault) << what;
        // Closed before the next entry, so that topAlert() cannot find the previous dialog.
        closeEverything();
    }

    // Checked apart from the table because a menu is no alert window, so topAlert() would not find
    // it.
    header.openMenu();
    ASSERT_TRUE (pumpUntil ([] { return numOpenMenus() == 1; }));
    ASSERT_NE (openMenuLookAndFeel(), nullptr);
    EXPECT_TRUE (isMorvekSkin (*openMenuLookAndFeel())) << "the settings menu";
    closeEverything();
}

TEST (EditorLookAndFeel, DialogsAndMenusMayOutliveTheirEditor)
{
    // JUCE asserts (and the test fails) if a skin goes while a window still wears it.
    TwoEditors host;
    // Refers into the first editor and is dead once that one is reset below; the menu part
    // therefore asks the second editor for its header.
    auto& header = host.editors[0]->getHeader();

    header.menuItemChosen (MorvekMenuHeader::about);
    ASSERT_TRUE (pumpUntil ([] { return topAlert() != nullptr; }));
    host.editors[0].reset();
    pumpMessages (20);
    ASSERT_NE (topAlert(), nullptr) << "the About box stays open";
    // The skin has to live as long as the dialog that uses it, even though the editor that opened
    // the dialog is gone.
    EXPECT_TRUE (isMorvekSkin (topAlert()->getLookAndFeel()));
    closeEverything();

    // A menu behaves differently from the About box: it has to close when its editor does, so the
    // test waits for none to be left.
    host.editors[1]->getHeader().openMenu();
    ASSERT_TRUE (pumpUntil ([] { return numOpenMenus() == 1; }));
    host.editors[1].reset();
    EXPECT_TRUE (pumpUntil ([] { return numOpenMenus() == 0; })) << "the menu closes with its editor";
}

TEST (EditorLookAndFeel, TheStandAloneWindowWearsTheBrowserSkinThenFallsBackToTheFrameworksLook)
{
    TempFolder temp;
    // A window left over from an earlier test could be skinned in place of the one made here.
    ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    Window window;

    // JUCE's AudioProcessor constructor reads this type, so it has to be set before the processor
    // is made. It is put back right after, or processors made later would count as stand-alone
    // too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZervalAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.getPresetFolder() = zerval::PresetFolder (temp / "Presets", temp / "personal");

    // The second round shows that the first editor left the window in a state where a new editor
    // can skin it again.
    for (int round = 0; round < 2; ++round)
    {
        // createEditor() hands over ownership, which created takes. The cast pointer only looks at
        // the same object and must not be used after created.reset().
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* editor = dynamic_cast<ZervalAudioProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        // The editor puts its skin on the stand-alone window...
        EXPECT_EQ (&window.getLookAndFeel(), &editor->getDefaultSkin()) << "round " << round;

        // ... and when the editor goes the window falls back to the framework's look.
        created.reset();
        EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel())
            << "round " << round;
        EXPECT_FALSE (isMorvekSkin (window.getLookAndFeel())) << "round " << round;
    }
}
