/*
 * Checks how the editor's size is chosen, stored and scaled. The menu tests send item ids straight
 * to the header, then read back the editor's size and a menu built after the choice. The reopening
 * test depends on order: one editor has to be destroyed before the next opens, as closing is what
 * stores the size. The storage test leaves the editor out and passes values through a properties
 * file on disk. The host scale test shows that scaling changes the transform and leaves the width
 * alone.
 */
#include "ui/EditorFixture.h"

#include "settings/EditorSettings.h"

#include <vector>

using namespace zerval::test;

namespace
{
struct SizeItem
{
    int id;
    juce::String text;
    bool ticked;
};

/** The items of the settings menu's "Size" sub-menu. */
std::vector<SizeItem> sizeItemsOf (const juce::PopupMenu& menu)
{
    std::vector<SizeItem> items;

    // The iterator does not descend by itself, so the sub-menu gets its own loop. With no "Size"
    // sub-menu the result is an empty vector, which fails the caller's count check.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Size" && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                items.push_back ({ sub.getItem().itemID, sub.getItem().text, sub.getItem().isTicked });

    return items;
}
} // namespace

TEST_F (EditorTest, SizeMenuOffersFourSizesAndTicksTheCurrentOne)
{
    struct Case
    {
        int itemId;
        const char* text;
        int width, height;
    };
    // Rows stand in menu order, since items are compared with them by index. Half pixels round up:
    // 75 % of 782 x 282 is 586.5 x 211.5, expected as 587 x 212.
    const Case cases[] = {
        { MorvekMenuHeader::size75, "75 %", 587, 212 },
        { MorvekMenuHeader::size100, "100 %", 782, 282 },
        { MorvekMenuHeader::size150, "150 %", 1173, 423 },
        { MorvekMenuHeader::size200, "200 %", 1564, 564 },
    };

    auto editor = openEditor();

    for (const auto& chosen : cases)
    {
        editor->getHeader().menuItemChosen (chosen.itemId);
        EXPECT_EQ (editor->getWidth(), chosen.width) << chosen.text;
        EXPECT_EQ (editor->getHeight(), chosen.height) << chosen.text;

        const auto items = sizeItemsOf (editor->getHeader().rebuildMenu());
        // A wrong count must end the test here, because the loop below uses the item index to read
        // cases.
        ASSERT_EQ (items.size(), std::size (cases));

        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, cases[i].itemId);
            EXPECT_EQ (items[i].text, cases[i].text);
            EXPECT_EQ (items[i].ticked, cases[i].itemId == chosen.itemId) << "after " << chosen.text;
        }
    }

    // A size dragged to anything else ticks none.
    editor->setSize (1000, 361);
    for (const auto& item : sizeItemsOf (editor->getHeader().rebuildMenu()))
        EXPECT_FALSE (item.ticked) << item.text;
}

TEST_F (EditorTest, ASizeChosenFromTheMenuIsTheSizeNextTime)
{
    struct Case
    {
        int itemId;
        int width, height;
    };
    // 100 % comes last so that it has to replace a stored 200 %. Placed first, it could pass with
    // nothing stored, as 782 x 282 is also the size of a first opening.
    const Case cases[] = {
        { MorvekMenuHeader::size75, 587, 212 }, // below the base size, yet kept
        { MorvekMenuHeader::size150, 1173, 423 },
        { MorvekMenuHeader::size200, 1564, 564 },
        { MorvekMenuHeader::size100, 782, 282 },
    };

    for (const auto& c : cases)
    {
        // The temporary editor is destroyed at the end of this statement, so its size is stored
        // before the next one opens.
        openEditor()->getHeader().menuItemChosen (c.itemId);

        auto reopened = openEditor();
        EXPECT_EQ (reopened->getWidth(), c.width) << c.itemId;
        EXPECT_EQ (reopened->getHeight(), c.height) << c.itemId;
        // The percentage comes from the whole-pixel width: 100 * 587 / 782 is 75.06, which rounds
        // to 75.
        EXPECT_EQ (reopened->getSizePercent(), juce::roundToInt (100.0 * c.width / 782.0)) << c.itemId;
    }
}

TEST (EditorSettings, ASmallestSizeBelowTheBaseSizeMayBeStored)
{
    const auto file = juce::File::createTempFile (".mod");
    const juce::Point<int> base { 782, 282 }, smallest { 587, 212 }, largest { 1920, 1080 };

    struct Case
    {
        juce::int64 width, height;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        { 587, 212, { 587, 212 } }, // the smallest: as stored
        { 700, 250, { 700, 250 } },
        { 1, 1, { 587, 212 } }, // too small: the base shape at the smallest size
        { 0, 0, { 782, 282 } }, // none stored: the base size
        { 1173, 423, { 1173, 423 } },
    };

    for (const auto& c : cases)
    {
        {
            // PropertiesFile saves pending changes in its destructor, so this object must go out
            // of scope before the second one loads the file.
            juce::PropertiesFile settings (file, zerval::settings::editorSettingsOptions());
            settings.setValue ("Width", c.width);
            settings.setValue ("Height", c.height);
        }

        juce::PropertiesFile settings (file, zerval::settings::editorSettingsOptions());
        EXPECT_EQ (zerval::settings::readEditorSize (settings, base, smallest, largest), c.expected)
            << c.width << "x" << c.height;
    }

    file.deleteFile();
}

TEST_F (EditorTest, AHostScaleIsDrawnOnTopOfTheSize)
{
    auto editor = openEditor();
    // Read before a host scale is set, as the last check needs this value to compare with.
    const float desktop = editor->getDrawingScale();

    // The scales rise and fall to show that each replaces the one before: 2.0 after 1.5 must give
    // 2.0, not 3.0.
    for (const float hostScale : { 1.5f, 2.0f, 1.25f })
    {
        editor->setScaleFactor (hostScale);
        EXPECT_EQ (editor->getDrawingScale(), hostScale);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (hostScale));
        EXPECT_EQ (editor->getWidth(), 782) << "the size is the editor's own";
    }

    // 1 is what the wrappers pass when the host names no scale: the desktop's is back.
    editor->setScaleFactor (1.0f);
    EXPECT_EQ (editor->getDrawingScale(), desktop);
}
