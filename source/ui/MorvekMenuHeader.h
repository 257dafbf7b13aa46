#pragma once

#include "ui/QXPresetsButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZervalAudioProcessor;

/** The strip across the top of the editor: the header artwork, the preset name display, a
    save area that opens the Save Preset dialog and a menu area that opens the settings menu
    (preset folder, the three modes, About box). */
class MorvekMenuHeader : public juce::Component
{
public:
    enum class HotArea
    {
        none,
        save,
        menu
    };

    /** Menu item ids. */
    enum MenuItem
    {
        openPresetFolder = 1,
        analogMode = 2,
        analogMode2 = 3,
        digitalMode = 4,
        about = 5
    };

    explicit MorvekMenuHeader (ZervalAudioProcessor&);
    ~MorvekMenuHeader() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Which hot area a point in header coordinates falls in (bounds inclusive). */
    static HotArea hotAreaAt (juce::Point<int> position) noexcept;

    /** Opens the asynchronous Save Preset dialog; it deletes itself when dismissed. */
    juce::AlertWindow* openSaveDialog();

    /** Rebuilds the settings menu from the current mode; the menu shows what it holds. */
    const juce::PopupMenu& rebuildMenu();

    /** Rebuilds the settings menu and shows it at the mouse, asynchronously. */
    void openMenu();

    /** What a chosen menu item does; 0 (dismissed) and unknown ids do nothing. */
    void menuItemChosen (int itemId);

    /** Hands a folder to the desktop's file manager; false when nothing could open it. Tests
        replace it. */
    std::function<bool (const juce::File&)> openFolderInFileManager = [] (const juce::File& folder)
    { return folder.startAsProcess(); };

    QXPresetsButton presetsButton;

private:
    void savePreset (const juce::String& name, const juce::String& folderChoice);
    void openPresetFolderInFileManager();

    juce::PopupMenu headerMenu;
    ZervalAudioProcessor& processor;
    juce::Image headerImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvekMenuHeader)
};
