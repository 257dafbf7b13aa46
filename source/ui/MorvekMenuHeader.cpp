/*
 * Draws the header artwork and turns clicks on two fixed areas into a save dialog or a settings
 * menu. Both open asynchronously: the click returns at once, and a callback later passes the
 * result to savePreset or menuItemChosen, provided the header still exists. The menu is rebuilt at
 * each opening, so its ticks follow the parameter and the editor size at that moment. Mode choices
 * are written to the parameter and size choices go to the sizing object, if one was set; failures
 * are reported in notices.
 */
#include "ui/MorvekMenuHeader.h"

#include "BinaryData.h"
#include "params/ParameterIds.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "ui/AboutBox.h"
#include "ui/Notice.h"
#include "ui/Pictures.h"
#include "ui/PresetNameDialog.h"

namespace
{
// Hot areas in header coordinates, bounds inclusive; they lie over the artwork's save icon
// and gear, which is drawn at (1200, −16).
const juce::Rectangle<int> saveArea { 1566, 16, 58, 60 };
const juce::Rectangle<int> menuArea { 1628, 16, 58, 60 };
// The negative y puts the top 16 rows of the artwork above the component, where they are clipped.
const juce::Point<int> artworkPosition { 1200, -16 };
const juce::Colour headerFill (0xff1e1e1e);

// The mode parameter's value for each mode item: 0 classic, 1 digital, 2 console.
int modeFor (int itemId) noexcept
{
    switch (itemId)
    {
        case MorvekMenuHeader::classicMode: return 0;
        case MorvekMenuHeader::digitalMode: return 1;
        case MorvekMenuHeader::consoleMode: return 2;
        default: return -1;
    }
}

// The Size percentage of a size item; 0 for other items.
int sizePercentFor (int itemId) noexcept
{
    // The size ids must stay consecutive and in the order of the choices: id 8 gives index 2, the
    // third choice, while about (5) gives -1 and so 0.
    const int index = itemId - MorvekMenuHeader::size75;
    const auto& choices = zerval::ui::EditorSizing::choices;
    return index >= 0 && index < (int) choices.size() ? choices[(size_t) index] : 0;
}
} // namespace

// The store and the folder are kept by reference, so both must outlive the header.
MorvekMenuHeader::MorvekMenuHeader (zerval::state::StateStore& s, zerval::PresetFolder& folder,
    zerval::ui::BrowserToggle& browserToggle)
    : presetsButton (s, browserToggle)
    , store (s)
    , presetFolder (folder)
{
    setSize (1844, 61);
    headerImage =
        juce::ImageCache::getFromMemory (BinaryData::menupresets_png, BinaryData::menupresets_pngSize);
    addAndMakeVisible (presetsButton);
}

MorvekMenuHeader::~MorvekMenuHeader()
{
    // An open menu wears menuSkin: close it while the skin still exists.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void MorvekMenuHeader::resized() { presetsButton.setBounds (1222, 16, 324, 60); }

void MorvekMenuHeader::paint (juce::Graphics& g)
{
    g.fillAll (headerFill);

    if (! zerval::pictures::wantsDoubledSet (g))
    {
        g.drawImageAt (headerImage, artworkPosition.x, artworkPosition.y, false);
        return;
    }

    // Kept in the member after the first use, so later paints skip the lookup.
    if (doubledHeaderImage.isNull())
        doubledHeaderImage = zerval::pictures::headerArtwork (zerval::pictures::Set::doubled);

    // The destination stays in standard units: a 504 × 122 artwork fills that area at (1200, −16),
    // whichever set is drawn, while drawPicture doubles the source to 1008 × 244.
    zerval::pictures::drawPicture (g, doubledHeaderImage, zerval::pictures::Set::doubled,
        headerImage.getBounds() + artworkPosition, headerImage.getBounds());
}

// Right and bottom edges are excluded by contains, so save spans x 1566 to 1623 and menu 1628 to
// 1685; the four columns between them give none.
MorvekMenuHeader::HotArea MorvekMenuHeader::hotAreaAt (juce::Point<int> position) noexcept
{
    if (saveArea.contains (position))
        return HotArea::save;

    if (menuArea.contains (position))
        return HotArea::menu;

    return HotArea::none;
}

void MorvekMenuHeader::mouseDown (const juce::MouseEvent& e)
{
    switch (hotAreaAt (e.getPosition()))
    {
        case HotArea::save: openSaveDialog(); break;
        case HotArea::menu: openMenu(); break;
        case HotArea::none: break;
    }
}

//==============================================================================
juce::AlertWindow* MorvekMenuHeader::openSaveDialog()
{
    auto* dialog = zerval::ui::makePresetNameDialog ("Save Preset", store.getTree(), getTopLevelComponent());

    // Saves go to the user's own folders, never among the factory presets.
    auto subFolders = presetFolder.listSubFolders();
    subFolders.removeString (zerval::presets::factoryFolderName);

    juce::StringArray folderChoices { zerval::presets::noSubFolder };
    folderChoices.addArray (subFolders);
    dialog->addComboBox ("Folder", folderChoices, "Folder");
    // Index 0 is the noSubFolder entry put in first, so a save goes to no sub-folder unless the
    // user picks one.
    dialog->getComboBoxComponent ("Folder")->setSelectedItemIndex (0, juce::dontSendNotification);

    // The dialog can outlast the header, for instance when the editor closes; the safe pointer
    // then turns null and the result is dropped.
    juce::Component::SafePointer<MorvekMenuHeader> header (this);
    // JUCE runs the callback before it deletes the dialog, so the raw dialog pointer can still be
    // read there. Only OK gives 1; Cancel gives 0 and saves nothing.
    dialog->enterModalState (true,
        juce::ModalCallbackFunction::create (
            [header, dialog] (int result)
            {
                if (result == 1 && header != nullptr)
                    header->savePreset (dialog->getTextEditorContents ("text"),
                        dialog->getComboBoxComponent ("Folder")->getText());
            }),
        true);

    return dialog;
}

// Runs when the dialog has already been accepted, so a refused or failed save leaves only a notice
// and the user has to open the dialog again.
void MorvekMenuHeader::savePreset (const juce::String& name, const juce::String& folderChoice)
{
    if (zerval::presets::isBlankName (name))
    {
        zerval::ui::showNotice ("Preset not saved", "A preset needs a name. Nothing was saved.",
            getTopLevelComponent());
        return;
    }

    const auto saved = zerval::presets::save (store, presetFolder, name, folderChoice);

    if (saved.result.failed())
    {
        // An empty file has no path to show, so the message falls back to the preset's name.
        const auto where = saved.file != juce::File() ? "\"" + saved.file.getFullPathName() + "\""
                                                      : "the preset \"" + name + "\"";
        zerval::ui::showNotice ("Preset not saved",
            "Could not write " + where + ": " + saved.result.getErrorMessage() + ".", getTopLevelComponent());
    }

    repaint();
}

//==============================================================================
const juce::PopupMenu& MorvekMenuHeader::rebuildMenu()
{
    // The raw value is a float; as an int it can be compared with modeFor. A value of 2 ticks
    // "Analog Mode", 0 "Analog Mode 2" and 1 "Digital Mode".
    const int mode = (int) store.getValueTreeState().getRawParameterValue (zerval::ids::mode)->load();

    headerMenu.clear();
    headerMenu.addSectionHeader ("Settings");
    headerMenu.addItem (openPresetFolder, "Open Preset Folder");
    headerMenu.addSeparator();
    headerMenu.addItem (consoleMode, "Analog Mode", true, mode == modeFor (consoleMode));
    headerMenu.addItem (classicMode, "Analog Mode 2", true, mode == modeFor (classicMode));
    headerMenu.addItem (digitalMode, "Digital Mode", true, mode == modeFor (digitalMode));
    headerMenu.addSeparator();

    if (editorSizing != nullptr)
    {
        const int current = editorSizing->getSizePercent();
        juce::PopupMenu sizes;

        // Label and tick come from the same lookup that menuItemChosen uses, so an item sets the
        // percentage it shows. A current size outside the choices leaves all of them unticked.
        for (int itemId = size75; itemId <= size200; ++itemId)
            sizes.addItem (itemId, juce::String (sizePercentFor (itemId)) + " %", true,
                sizePercentFor (itemId) == current);

        headerMenu.addSubMenu ("Size", sizes);
        headerMenu.addSeparator();
    }

    headerMenu.addItem (about, "About...");
    return headerMenu;
}

void MorvekMenuHeader::openMenu()
{
    juce::Component::SafePointer<MorvekMenuHeader> header (this);
    rebuildMenu();
    // The menu refers to the skin without owning it, which is why the destructor has to close an
    // open menu.
    headerMenu.setLookAndFeel (&menuSkin);
    menuOpen = true;
    headerMenu.showMenuAsync (juce::PopupMenu::Options(),
        [header] (int itemId)
        {
            if (header != nullptr)
            {
                // Cleared on dismissal too, where itemId is 0. Left set, it would make the
                // destructor close whatever JUCE menus are open then, not just this one.
                header->menuOpen = false;
                header->menuItemChosen (itemId);
            }
        });
}

void MorvekMenuHeader::menuItemChosen (int itemId)
{
    switch (itemId)
    {
        case openPresetFolder: openPresetFolderInFileManager(); break;
        case consoleMode:
        case classicMode:
        case digitalMode:
            // Written through the same parameter value that ModeChooser uses, so its labels follow
            // at its next refreshIfModeChanged.
            store.getValueTreeState()
                .getParameterAsValue (zerval::ids::mode)
                .setValue (juce::var (modeFor (itemId)));
            break;
        case about: zerval::ui::showAboutBox (getParentComponent()); break;
        case size75:
        case size100:
        case size150:
        case size200:
            if (editorSizing != nullptr)
                editorSizing->setSizePercent (sizePercentFor (itemId));
            break;
        default: break;
    }
}

bool MorvekMenuHeader::openWithDesktop (const juce::File& folder)
{
    // The second argument stands in only when PATH is not set at all.
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

    // Empty and relative entries are skipped, since juce::File expects an absolute path:
    // "bin::/usr/bin" leads to a look in /usr/bin alone. The first folder that holds xdg-open ends
    // the search, and the launch result is returned.
    for (const auto& dir : juce::StringArray::fromTokens (path, ":", {}))
        if (dir.isNotEmpty() && juce::File::isAbsolutePath (dir)
            && juce::File (dir).getChildFile ("xdg-open").existsAsFile())
            return folder.startAsProcess();

    return false;
}

// Creates the folder if needed, then calls the replaceable opener, which must not be an empty
// function: calling one throws.
void MorvekMenuHeader::openPresetFolderInFileManager()
{
    // The file manager can only show a folder that exists.
    if (const auto created = presetFolder.create(); created.failed())
    {
        zerval::ui::showNotice ("Preset folder", created.getErrorMessage() + ".", getTopLevelComponent());
        return;
    }

    const auto folder = presetFolder.get();

    // Without a desktop opener (a bare window manager, say) at least say where the presets are.
    if (! openFolderInFileManager (folder))
        zerval::ui::showNotice ("Preset folder",
            "No file manager could be started. The presets are in\n" + folder.getFullPathName(),
            getTopLevelComponent());
}
