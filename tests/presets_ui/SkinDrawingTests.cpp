/*
 * Checks the two skins by drawing into images and reading pixels back, and by measuring the bounds
 * they give to child components. The helpers reduce an image to what a test needs: the columns
 * with ink, the presence of an exact colour, the strongest alpha around a point, or equality with
 * another image. Title bars, combo boxes and file browser rows are drawn by calling the skin
 * directly; layouts are read from real components wearing the skin. Those components are detached
 * from the skin before either is destroyed.
 */
#include "BinaryData.h"
#include "presets_ui/UiSupport.h"
#include "skins/MorvekBrowserSkin.h"
#include "skins/mvwin.h"

#include <gtest/gtest.h>

using zerval::test::paintToImage;

namespace
{
/** Leftmost and rightmost columns holding a pixel that differs from the background. */
juce::Range<int> inkColumns (const juce::Image& image, juce::Colour background)
{
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != background)
            {
                // One differing pixel settles a column, so the scan moves on to the next. `first`
                // is set once, while `last` moves along with each inked column.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }

    // The end is exclusive, as usual for juce::Range: ink in columns 12 to 20 gives 12 to 21.
    return { first, last + 1 };
}

// The match is exact, alpha included. Antialiased glyph edges are blends and do not count, so text
// is found through at least one fully covered pixel.
bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;

    return false;
}

// A drawing coordinate is the corner where four pixels meet, so the point (88, 10) is looked for
// in columns 87 and 88 of rows 9 and 10.
int maxAlphaAround (const juce::Image& image, int x, int y)
{
    int best = 0;

    for (int dy = -1; dy <= 0; ++dy)
        for (int dx = -1; dx <= 0; ++dx)
            best = juce::jmax (best, (int) image.getPixelAt (x + dx, y + dy).getAlpha());

    return best;
}

// A clipped image shares its pixels with the source; the copy stands alone. Its origin is (0, 0),
// so positions inside it count from the corner of the area.
juce::Image regionOf (const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage (area).createCopy();
}

// Sizes are compared first, so the loops read the same valid positions in both images.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

//==============================================================================
TEST (SkinTitleBar, FilledWithTheSkinsColourAndTheTitleCentredOrFromTheLeft)
{
    mvwin windowSkin;
    MorvekBrowserSkin browserSkin;
    // The last argument keeps the window off the desktop, so it never becomes active and no
    // display is drawn to.
    juce::DocumentWindow window ("Zerval", juce::Colours::black, juce::DocumentWindow::allButtons, false);

    constexpr int w = 600, h = 30;
    const struct
    {
        const char* what;
        juce::LookAndFeel_V4& skin;
        juce::Colour bar;
        bool onLeft;
    } cases[] = {
        { "window skin, centred", windowSkin, juce::Colour (0xff323e44), false },
        { "window skin, on the left", windowSkin, juce::Colour (0xff323e44), true },
        { "browser skin, centred", browserSkin, juce::Colours::black, false },
        { "browser skin, on the left", browserSkin, juce::Colours::black, true },
    };

    for (const auto& c : cases)
    {
        window.setLookAndFeel (&c.skin);
        // The title space runs from 40 to 540, with its middle at 290. The centred cases expect
        // 300, the middle of the whole bar, and the tolerance of 3 tells the two apart.
        const int titleSpaceX = 40, titleSpaceW = 500;
        const auto image = paintToImage (w, h,
            [&] (juce::Graphics& g) {
                c.skin.drawDocumentWindowTitleBar (window, g, w, h, titleSpaceX, titleSpaceW, nullptr,
                    c.onLeft);
            });

        // Two opposite corners, one pixel in, show that the fill spans the bar.
        EXPECT_EQ (image.getPixelAt (1, 1), c.bar) << c.what;
        EXPECT_EQ (image.getPixelAt (w - 2, h - 2), c.bar) << c.what;

        // No icon is passed, so whatever differs from the bar colour is the title.
        const auto ink = inkColumns (image, c.bar);
        ASSERT_FALSE (ink.isEmpty()) << c.what;

        if (c.onLeft)
            EXPECT_NEAR (ink.getStart(), titleSpaceX, 3) << c.what;
        else
            EXPECT_NEAR ((ink.getStart() + ink.getEnd()) / 2, w / 2, 3) << c.what;

        // The scheme's default text colour unless the window or skin specifies one.
        EXPECT_TRUE (containsColour (image, image.getBounds(), juce::Colours::lightgrey)) << c.what;
    }

    // JUCE expects a look-and-feel to be out of use before it is deleted, so the window lets go of
    // it here.
    window.setLookAndFeel (nullptr);
}

TEST (SkinTitleBar, TextColourSpecifiedOnTheWindowWinsAndTheIconFadesWhenInactive)
{
    MorvekBrowserSkin skin;
    juce::DocumentWindow window ("Zerval", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    // Set on the window itself, so the skin has to prefer it to its own scheme: red must appear
    // and the default light grey must be gone.
    window.setColour (juce::DocumentWindow::textColourId, juce::Colours::red);

    juce::Image icon (juce::Image::ARGB, 16, 16, false);
    icon.clear (icon.getBounds(), juce::Colours::white);

    const auto image = paintToImage (600, 30,
        [&] (juce::Graphics& g)
        { skin.drawDocumentWindowTitleBar (window, g, 600, 30, 0, 600, &icon, false); });

    EXPECT_TRUE (containsColour (image, image.getBounds(), juce::Colours::red));
    EXPECT_FALSE (containsColour (image, image.getBounds(), juce::Colours::lightgrey));

    // The window is not active (it is not even on the desktop): the white icon at 60 %.
    ASSERT_FALSE (window.isActiveWindow());
    // The icon is the leftmost ink, so four pixels further in and halfway down the 30-pixel bar
    // lies inside it. White at 60 % over black gives 0.6 x 255 = 153.
    const auto ink = inkColumns (image, juce::Colours::black);
    const auto iconPixel = image.getPixelAt (ink.getStart() + 4, 15);
    EXPECT_NEAR (iconPixel.getRed(), 153, 3);
}

TEST (SkinTitleBar, NothingIsDrawnOnAnEmptyBar)
{
    MorvekBrowserSkin skin;
    juce::DocumentWindow window ("Zerval", juce::Colours::black, juce::DocumentWindow::allButtons, false);

    // The width passed to the skin is 0 although the image is 10 pixels wide, so a fill that
    // ignored the width would show up as a pixel that is no longer transparent.
    const auto image = paintToImage (10, 10,
        [&] (juce::Graphics& g)
        { skin.drawDocumentWindowTitleBar (window, g, 0, 30, 0, 100, nullptr, false); });
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour());
}

//==============================================================================
TEST (BrowserSkinComboBox, ChevronThroughItsThreePointsAndTextBoxLeavingFifteenPixels)
{
    MorvekBrowserSkin skin;
    juce::ComboBox box;
    box.setSize (100, 24);
    // With background and outline transparent, any alpha left in the image comes from the arrow.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);

    // Captures the box by reference, so the second call draws it in its disabled state.
    auto draw = [&]
    {
        return paintToImage (100, 24,
            [&] (juce::Graphics& g) { skin.drawComboBox (g, 100, 24, false, 0, 0, 0, 0, box); });
    };

    const auto enabled = draw();

    // The stroke runs from (88, 10) down to (90, 15) and up to (92, 10). The points in the next
    // loop lie to the left, right, top and bottom of it and must stay empty.
    for (auto [x, y] : { std::pair { 88, 10 }, std::pair { 90, 15 }, std::pair { 92, 10 } })
        EXPECT_GT (maxAlphaAround (enabled, x, y), 100) << x << ", " << y;

    for (auto [x, y] :
        { std::pair { 84, 12 }, std::pair { 96, 12 }, std::pair { 90, 5 }, std::pair { 90, 19 } })
        EXPECT_EQ (enabled.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    // Reading a pixel undoes the alpha premultiplication, so the red stays strong even where the
    // stroke is translucent.
    const auto ink = enabled.getPixelAt (89, 12);
    EXPECT_TRUE (ink.getRed() > 200 && ink.getGreen() == 0 && ink.getBlue() == 0) << "the arrow colour";

    box.setEnabled (false);
    const auto disabled = draw();
    // The ratio 0.2 to 0.9 is about 0.22, below one third, so three times the disabled alpha must
    // still be less than the enabled one.
    EXPECT_LT (maxAlphaAround (disabled, 89, 13) * 3, maxAlphaAround (enabled, 89, 13))
        << "alpha 0.2 against 0.9";

    juce::Label label;
    skin.positionComboBoxText (box, label);
    // One pixel in from the top left; the width is 100 - 15 = 85 and the height 24 - 2 = 22.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 85, 22));

    // The same through a real combo box wearing the skin.
    juce::ComboBox skinned;
    skinned.setLookAndFeel (&skin);
    skinned.setSize (100, 24);
    // The text label is the combo box's first child. The cast gives null if that ever changes,
    // which the next line reports.
    auto* text = dynamic_cast<juce::Label*> (skinned.getChildComponent (0));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (1, 1, 85, 22));
    skinned.setLookAndFeel (nullptr);
}

TEST (BrowserSkinComboBox, BackgroundAndButtonsHaveSquareCorners)
{
    MorvekBrowserSkin skin;

    juce::ComboBox box;
    box.setSize (100, 24);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::blue);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    const auto comboImage = paintToImage (100, 24,
        [&] (juce::Graphics& g) { skin.drawComboBox (g, 100, 24, false, 0, 0, 0, 0, box); });
    // A rounded corner would leave (0, 0) partly or fully transparent. The reference pixel at (40,
    // 12) is clear of the arrow near x 90.
    EXPECT_EQ (comboImage.getPixelAt (0, 0), comboImage.getPixelAt (40, 12));

    juce::TextButton button;
    button.setSize (80, 24);
    // The button background takes its outline from the combo box's colour id. Making it
    // transparent keeps an outline from tinting the pixels compared below.
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    const auto buttonImage = paintToImage (80, 24,
        [&] (juce::Graphics& g)
        { skin.drawButtonBackground (g, button, juce::Colours::green, false, false); });
    EXPECT_EQ (buttonImage.getPixelAt (1, 1), buttonImage.getPixelAt (40, 12));
    EXPECT_EQ (buttonImage.getPixelAt (78, 22), buttonImage.getPixelAt (40, 12));
}

//==============================================================================
TEST (BrowserSkinFileBrowser, LayoutHidesThePathAndNameBoxesAndPlacesTheUpButtonAndList)
{
    zerval::test::TempFolder temp;
    MorvekBrowserSkin skin;

    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode
                                            | juce::FileBrowserComponent::canSelectFiles,
        temp.get(), nullptr, nullptr);
    // The skin goes on before the size, so the layout measured below is the skin's own.
    browser.setLookAndFeel (&skin);
    browser.setSize (400, 300);

    juce::ComboBox* pathBox = nullptr;
    juce::TextEditor* nameBox = nullptr;
    juce::Button* upButton = nullptr;
    juce::Component* list = nullptr;

    // The parts are told apart by type, direct children only. The list is recognised by
    // DirectoryContentsDisplayComponent, which is not itself a Component, so the child pointer is
    // kept instead of the cast result.
    for (auto* child : browser.getChildren())
    {
        if (auto* c = dynamic_cast<juce::ComboBox*> (child))
            pathBox = c;
        else if (auto* t = dynamic_cast<juce::TextEditor*> (child))
            nameBox = t;
        else if (auto* b = dynamic_cast<juce::Button*> (child))
            upButton = b;
        else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr)
            list = child;
    }

    ASSERT_TRUE (pathBox != nullptr && nameBox != nullptr && upButton != nullptr && list != nullptr);

    // At 400 wide there are margins of 20. The path box ends at 350, the up button fills 356 to
    // 380, and the list begins at 5 + 22 + 2 = 29 and ends at 293. The path box keeps its bounds
    // although it is hidden.
    EXPECT_EQ (pathBox->getBounds(), juce::Rectangle<int> (22, 5, 328, 22));
    EXPECT_FALSE (pathBox->isVisible());
    EXPECT_EQ (upButton->getBounds(), juce::Rectangle<int> (356, 5, 24, 22));
    EXPECT_EQ (upButton->getName(), "up");
    EXPECT_NE (dynamic_cast<juce::DrawableButton*> (upButton), nullptr);
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (20, 29, 360, 264));
    EXPECT_FALSE (nameBox->isVisible());

    // Too small for anything: nothing gets a negative size.
    browser.setSize (30, 8);

    for (auto* child : browser.getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << child->getName();

    browser.setLookAndFeel (nullptr);
}

TEST (BrowserSkinFileBrowser, ABrowserThatSavesShowsTheNameBoxBelowTheList)
{
    zerval::test::TempFolder temp;
    MorvekBrowserSkin skin;

    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode
                                            | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting,
        temp.get().getChildFile ("Zerval.state"), nullptr, nullptr);
    // The initial file's name, not its folder, ends up in the name box, as checked below.
    browser.setLookAndFeel (&skin);
    browser.setSize (400, 300);

    juce::TextEditor* nameBox = nullptr;
    juce::Component* list = nullptr;
    juce::Label* nameLabel = nullptr;

    for (auto* child : browser.getChildren())
    {
        if (auto* t = dynamic_cast<juce::TextEditor*> (child))
            nameBox = t;
        else if (auto* l = dynamic_cast<juce::Label*> (child))
            nameLabel = l;
        else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr)
            list = child;
    }

    ASSERT_TRUE (nameBox != nullptr && list != nullptr && nameLabel != nullptr);

    EXPECT_TRUE (nameBox->isVisible());
    EXPECT_EQ (nameBox->getText(), "Zerval.state");
    // The name box ends at 380, in line with the list's right edge. The list is 22 pixels shorter
    // than in the opening browser and ends at 29 + 242 = 271, two pixels above the box.
    EXPECT_EQ (nameBox->getBounds(), juce::Rectangle<int> (72, 273, 308, 22));
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (20, 29, 360, 242));
    EXPECT_FALSE (list->getBounds().intersects (nameBox->getBounds()));
    EXPECT_TRUE (nameLabel->isVisible());
    EXPECT_EQ (nameLabel->getText(), "Name:");
    EXPECT_TRUE (browser.getLocalBounds().contains (nameLabel->getBounds()))
        << nameLabel->getBounds().toString();

    browser.setSize (30, 8);

    for (auto* child : browser.getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << child->getName();

    browser.setLookAndFeel (nullptr);
}

//==============================================================================
class BrowserSkinRows : public ::testing::Test
{
protected:
    static constexpr int width = 300, height = 40;

    // Draws one row onto a transparent image, so the alpha read back is what the skin itself put
    // there.
    juce::Image row (const juce::File& file, bool isDirectory, bool selected, bool withIcon)
    {
        // Cleared to transparent: its pixels show nothing, and only whether a pointer to it is
        // passed can make a difference.
        juce::Image frameworkIcon (juce::Image::ARGB, 16, 16, true);
        return paintToImage (width, height,
            [&] (juce::Graphics& g)
            {
                skin.drawFileBrowserRow (g, width, height, file, file.getFileName(),
                    withIcon ? &frameworkIcon : nullptr, "1 KB", "today", isDirectory, selected, 0, tree);
            });
    }

    void SetUp() override
    {
        // The skin gets the highlight colour through the tree passed to it, so it is set there and
        // not on the skin.
        tree.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, highlight);
    }

    const juce::Colour highlight { juce::Colours::blue };
    // The icon column is 28 wide and 36 high, starting at (2, 2). A square of 28 centred in it
    // begins at 2 + (36 - 28) / 2 = 6.
    const juce::Rectangle<int> iconArea { 2, 6, 28, 28 };
    const juce::Point<int> plainSpot { 290, 3 }; // inside the tint, clear of icon and text

    MorvekBrowserSkin skin;
    // The order matters: the tree refers to the list and the list to the thread, so they must be
    // built in this sequence and destroyed in reverse. The thread is not started, since rows are
    // drawn directly.
    juce::TimeSliceThread thread { "rows" };
    juce::DirectoryContentsList list { nullptr, thread };
    juce::FileTreeComponent tree { list };
    // Serves to build paths; nothing here creates it.
    juce::File root { "/presets" };
};

TEST_F (BrowserSkinRows, FoldersAreTintedTwice)
{
    const auto preset = row (root.getChildFile ("Kick.qxp"), false, false, true);
    const auto folder = row (root.getChildFile ("Drums"), true, false, false);

    EXPECT_EQ (preset.getPixelAt (0, 0).getAlpha(), 0) << "the tint leaves a one-pixel edge";
    EXPECT_NEAR (preset.getPixelAt (plainSpot.x, plainSpot.y).getAlpha(), 64, 2);
    // The second layer adds to what the first lets through: 64 + 32 x (255 - 64) / 255 is about
    // 88.
    EXPECT_NEAR (folder.getPixelAt (plainSpot.x, plainSpot.y).getAlpha(), 88, 3) << "64, then 32 over it";
}

TEST_F (BrowserSkinRows, FoldersShowTheFolderPresetsTheWaveOtherFilesOnlyWithAFrameworkIcon)
{
    const auto wave = juce::ImageCache::getFromMemory (BinaryData::wave_png, BinaryData::wave_pngSize);
    const auto folderIcon =
        juce::ImageCache::getFromMemory (BinaryData::folder_png, BinaryData::folder_pngSize);

    // The row's tint (twice for a folder) with the icon, if any, fitted into the icon column.
    auto expected = [&] (bool isDirectory, const juce::Image* icon)
    {
        return regionOf (
            paintToImage (width, height,
                [&] (juce::Graphics& g)
                {
                    // One pass for a file, two for a folder, the second at half the alpha. Both
                    // use the same gradient from the top left to the bottom right corner.
                    for (int i = 0; i < (isDirectory ? 2 : 1); ++i)
                    {
                        const juce::uint8 alpha = i == 0 ? 64 : 32;
                        g.setGradientFill (juce::ColourGradient (juce::Colour::fromRGBA (59, 55, 55, alpha),
                            0.0f, 0.0f, juce::Colour::fromRGBA (105, 96, 96, alpha), (float) width,
                            (float) height, false));
                        g.fillRect (1, 1, width - 2, height - 2);
                    }

                    if (icon != nullptr)
                    {
                        // Images are drawn with the opacity of the current fill, so opaque black
                        // replaces the faint gradient before the icon is drawn.
                        g.setColour (juce::Colours::black);
                        g.drawImageWithin (*icon, 2, 2, 28, height - 4,
                            juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
                    }
                }),
            iconArea);
    };

    // Folders and .qxp files get their icon with or without a framework icon. Another file shows
    // the wave only if one is passed, and a null `shows` stands for the bare tint.
    const struct
    {
        const char* name;
        bool isDirectory, frameworkIcon;
        const juce::Image* shows;
    } cases[] = {
        { "Drums", true, false, &folderIcon },
        { "Drums", true, true, &folderIcon },
        { "Kick.qxp", false, false, &wave },
        { "Kick.qxp", false, true, &wave },
        { "notes.txt", false, true, &wave },
        { "notes.txt", false, false, nullptr },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (sameImages (
            regionOf (row (root.getChildFile (c.name), c.isDirectory, false, c.frameworkIcon), iconArea),
            expected (c.isDirectory, c.shows)))
            << c.name << (c.frameworkIcon ? " with" : " without") << " a framework icon";
}

TEST_F (BrowserSkinRows, ASelectedRowIsCoveredByTheHighlightBeforeIconAndText)
{
    const auto selected = row (root.getChildFile ("Kick.qxp"), false, true, true);

    // Both extreme corners are included, so the highlight also covers the one-pixel edge that the
    // tint leaves free.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { width - 1, height - 1 }, std::pair { 290, 3 } })
        EXPECT_EQ (selected.getPixelAt (x, y), highlight) << x << ", " << y;

    // The second row has an empty file and no framework icon, so it shows the highlight alone and
    // any difference in the icon column is the icon.
    EXPECT_FALSE (
        sameImages (regionOf (selected, iconArea), regionOf (row ({}, false, true, false), iconArea)))
        << "the icon is drawn over the highlight";
    EXPECT_TRUE (containsColour (selected, { 32, 0, 150, height }, juce::Colours::lightgrey))
        << "light grey text whatever the selection";
}

TEST_F (BrowserSkinRows, NamesLoseTheExtensionOfFilesOnly)
{
    const juce::Rectangle<int> textArea { 32, 0, width - 32, height };
    // The cut starts at x 32, right of the icon column, so the icons do not influence the
    // comparison.
    auto text = [&] (const char* name, bool isDirectory)
    { return regionOf (row (root.getChildFile (name), isDirectory, false, false), textArea); };

    // The cut-out image starts at its own (0, 0), so the area is moved there before searching.
    EXPECT_TRUE (
        containsColour (text ("Kick.qxp", false), textArea.withPosition (0, 0), juce::Colours::lightgrey));
    // Same stem, different extension: identical pixels mean the extension is not drawn. The Kick
    // and Snare pair then shows that the name itself is.
    EXPECT_TRUE (sameImages (text ("Kick.qxp", false), text ("Kick.wav", false)));
    EXPECT_FALSE (sameImages (text ("Kick.qxp", false), text ("Snare.qxp", false)));
    // If the part after the dot were dropped for folders as well, both would read "Live" and the
    // images would match.
    EXPECT_FALSE (sameImages (text ("Live.2024", true), text ("Live.2025", true)))
        << "a folder's name stays whole";
}

TEST (BrowserSkinMisc, ValueBubblesSitBelowTheirSlider)
{
    MorvekBrowserSkin skin;
    juce::Slider slider;
    // Placements are bit flags, so equality also rules out a value that allows other sides besides
    // below.
    EXPECT_EQ (skin.getSliderPopupPlacement (slider), juce::BubbleComponent::below);
}
