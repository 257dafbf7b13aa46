#pragma once

#include "presets/PresetListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset browser's tree: the rows of a folder listing (see zerval::presets::PresetListing),
    with sub-folders that open in place and are listed when first opened. Rows are made from the
    listings' published lists on the message thread, which never waits for a scan; only the
    visible rows have components, so a folder of 100 000 presets stays responsive. Rows are drawn
    by the look-and-feel's file browser row (MorvekBrowserSkin::drawPresetRow). */
class PresetTree
    : public juce::TreeView
    , private juce::ChangeListener
    , private juce::Timer
{
public:
    explicit PresetTree (zerval::presets::PresetListing& rootListing);
    ~PresetTree() override;

    void setItemHeight (int newHeight);
    int getItemHeight() const noexcept { return itemHeight; }

    /** Makes the rows again from the latest lists of the root and of every open sub-folder, all
        of them at once. */
    void refresh();

    /** Lists of more rows than this are turned into rows a part at a time between other messages,
        so that the message thread never stops for long. */
    static constexpr size_t rowsAtOnce = 2000;

    /** Rescans the root and every open sub-folder that changed since it was listed. */
    void refreshIfChanged();

    /** Called with the file of a preset row that was double-clicked. */
    std::function<void (const juce::File&)> onPresetDoubleClicked;

    class Row;

private:
    friend class Row;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void fillLater (Row* row);
    void forgetFill (Row* row);
    void fillAllNow();

    std::vector<Row*> rowsToFill;

    zerval::presets::PresetListing& rootListing;
    std::unique_ptr<Row> root;
    int itemHeight = 22;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTree)
};
