#pragma once

#include "presets/PresetFolder.h"
#include "presets/PresetListing.h"
#include "skins/MorvekBrowserSkin.h"
#include "state/StateStore.h"
#include "ui/BrowserToggle.h"
#include "ui/PresetTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset browser: an overlay over the editor with a dark panel on its right holding a
    file tree of the preset folder. A double-click on a preset loads it; a click on the
    overlay left of the panel closes the browser. The folder is scanned on a background
    thread, so a large preset folder never blocks the interface, and a listing is kept until
    its folder changes. */
class QXMIDIbrowser : public juce::Component
{
public:
    QXMIDIbrowser (zerval::state::StateStore&, const zerval::PresetFolder&, zerval::ui::BrowserToggle&);
    ~QXMIDIbrowser() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Loads the preset and closes the browser; a folder is left to the tree. */
    void fileDoubleClicked (const juce::File&);

    /** True where a click on the overlay closes the browser (the tree takes its own clicks). */
    bool closesOnClickAt (juce::Point<int> position) const noexcept;

    /** Hides the browser at once and tells the browser toggle. */
    void close();

    juce::TimeSliceThread scanThread { "Preset Folder Scanning Thread" };
    zerval::presets::PresetListing directoryList { scanThread };
    PresetTree fileTree { directoryList };

private:
    static constexpr int panelWidth = 600;
    static constexpr int panelHeight = 484;

    zerval::state::StateStore& store;
    zerval::ui::BrowserToggle& browserToggle;
    MorvekBrowserSkin browserSkin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXMIDIbrowser)
};
