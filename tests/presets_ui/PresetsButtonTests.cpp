/*
 * Exercises the preset name display: clicks in its toggle area flip the browser flag shared with
 * the fixture, clicks elsewhere open the rename dialog. Names go through the dialog into the state
 * store and are read back both from the store and from the button. Dialog answers arrive as
 * messages, so the rename helper pumps until no alert is left.
 */
#include "presets/PresetFiles.h"
#include "presets_ui/UiSupport.h"
#include "ui/QXPresetsButton.h"

#include <gtest/gtest.h>

using namespace zerval::test;

namespace
{
/** The name display at the size the header gives it. */
class NameDisplay : public PresetUiTest
{
protected:
    NameDisplay() { button.setBounds (1222, 16, 324, 60); }

    /** Opens the rename dialog, types the text and answers. */
    void rename (const juce::String& text, const juce::String& answer)
    {
        auto* dialog = button.openRenameDialog();
        dialog->getTextEditor ("text")->setText (text);
        dialog->triggerButtonClick (answer);
        ASSERT_TRUE (pumpUntil ([] { return topAlert() == nullptr; }));
    }

    QXPresetsButton button { processor.getStateStore(), browserFlag };
};
} // namespace

TEST_F (NameDisplay, ToggleAreaFlipsTheBrowserAndTheRestOpensTheRenameDialog)
{
    // Edges are half-open: x 280 plus width 40 makes 319 the last column, and y 2 plus height 56
    // makes 57 the last row.
    EXPECT_EQ (button.getBrowserToggleArea(), juce::Rectangle<int> (280, 2, 40, 56));

    const struct
    {
        int x, y;
        bool toggles;
    } cases[] = {
        { 280, 2, true },
        { 319, 57, true },
        { 300, 30, true },
        { 279, 30, false },
        { 320, 30, false },
        { 300, 58, false },
        { 300, 1, false },
        { 10, 30, false },
    };

    for (const auto& c : cases)
    {
        // The flag carries over from case to case, so each click is judged against the state just
        // before it.
        const bool before = browserFlag.shown;
        click (button, { c.x, c.y });
        pumpMessages (10);

        EXPECT_EQ (browserFlag.shown, c.toggles ? ! before : before) << c.x << ", " << c.y;

        auto* dialog = topAlert();
        EXPECT_EQ (dialog != nullptr, ! c.toggles) << c.x << ", " << c.y;

        if (dialog != nullptr)
        {
            EXPECT_EQ (dialog->getName(), "Zerval");
            EXPECT_NE (dialog->getTextEditor ("text"), nullptr);
        }

        closeEverything();
    }
}

TEST_F (NameDisplay, FirstToggleShowsTheBrowserAndTheSecondHidesIt)
{
    ASSERT_FALSE (browserFlag.shown);
    button.toggleBrowser();
    EXPECT_TRUE (browserFlag.shown);
    button.toggleBrowser();
    EXPECT_FALSE (browserFlag.shown);
}

TEST_F (NameDisplay, RenameChangesOnlyTheNameAndAnEmptyNameReadsDefault)
{
    EXPECT_EQ (button.getShownName(), "Default");

    rename ("Lead", "OK");
    EXPECT_EQ (zerval::presets::storedName (processor.getValueTreeState().state), "Lead");
    EXPECT_EQ (button.getShownName(), "Lead");

    auto* dialog = button.openRenameDialog();
    EXPECT_EQ (dialog->getTextEditorContents ("text"), "Lead") << "the dialog starts with the current name";
    closeEverything();

    rename ("Ignored", "Cancel");
    EXPECT_EQ (button.getShownName(), "Lead");

    // An empty name is accepted here, unlike in the save dialog, and the display falls back to
    // "Default".
    rename ("", "OK");
    EXPECT_EQ (button.getShownName(), "Default");

    EXPECT_FALSE (presetFolder().exists()) << "renaming writes no file";
}
