#pragma once

#include "presets/PresetFolder.h"
#include "skins/MorvekBrowserSkin.h"
#include "state/StateStore.h"
#include "ui/EditorSizing.h"
#include "ui/QXPresetsButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip across the top of the editor: the header artwork, the preset name display, a
    save area that opens the Save Preset dialog and a menu area that opens the settings menu
    (preset folder, the three modes, the editor's size, About box). */
class MorvekMenuHeader : public juce::Component
{
public:
    enum class HotArea
    {
        none,
        save,
        menu
    };

    /** Menu item ids; each mode item is named after the mode it chooses. */
    enum MenuItem
    {
        openPresetFolder = 1,
        consoleMode = 2,
        classicMode = 3,
        digitalMode = 4,
        about = 5,
        size75 = 6, // the Size choices, in the order of EditorSizing::choices
        size100 = 7,
        size150 = 8,
        size200 = 9
    };

    MorvekMenuHeader (zerval::state::StateStore&, zerval::PresetFolder&, zerval::ui::BrowserToggle&);
    ~MorvekMenuHeader() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Which hot area a point in header coordinates falls in (bounds inclusive). */
    static HotArea hotAreaAt (juce::Point<int> position) noexcept;

    /** Opens the asynchronous Save Preset dialog; it deletes itself when dismissed. */
    juce::AlertWindow* openSaveDialog();

    /** Where the Size choices go; without it the menu offers none. */
    void setSizing (zerval::ui::EditorSizing* sizing) noexcept { editorSizing = sizing; }

    /** Rebuilds the settings menu with the mode parameter's value and the editor's size checked. */
    const juce::PopupMenu& rebuildMenu();

    /** Rebuilds the settings menu and shows it at the mouse, asynchronously, in the browser skin. */
    void openMenu();

    /** What a chosen menu item does; 0 (dismissed) and unknown ids do nothing. */
    void menuItemChosen (int itemId);

    /** Hands a folder to the desktop's default opener (xdg-open); false when there is none on
        the PATH. JUCE's own launcher reports success whenever it could fork, so the opener is
        looked for first. */
    static bool openWithDesktop (const juce::File& folder);

    /** What "Open Preset Folder" calls; tests replace it. */
    std::function<bool (const juce::File&)> openFolderInFileManager = openWithDesktop;

    QXPresetsButton presetsButton;

private:
    void savePreset (const juce::String& name, const juce::String& folderChoice);
    void openPresetFolderInFileManager();

    // The menu carries its own skin rather than the process-wide default, which in a plug-in host
    // belongs to the host.
    MorvekBrowserSkin menuSkin;
    juce::PopupMenu headerMenu;
    bool menuOpen = false;
    zerval::state::StateStore& store;
    zerval::PresetFolder& presetFolder;
    zerval::ui::EditorSizing* editorSizing = nullptr;
    juce::Image headerImage;
    juce::Image doubledHeaderImage; // decoded when first drawn on more pixels than headerImage has

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvekMenuHeader)
};
