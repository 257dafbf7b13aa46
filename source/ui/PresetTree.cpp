#include "ui/PresetTree.h"

#include "skins/MorvekBrowserSkin.h"

#include <algorithm>
#include <limits>
#include <set>

class PresetTree::Row
    : public juce::TreeViewItem
    , private juce::ChangeListener
{
public:
    Row (PresetTree& ownerTree, const juce::File& rowFile, bool folder)
        : tree (ownerTree)
        , file (rowFile)
        , listed { rowFile.getFileName(), folder }
        , isFolder (folder)
    {
    }

    ~Row() override
    {
        tree.forgetFill (this);

        if (ownListing != nullptr)
            ownListing->removeChangeListener (this);
    }

    /** The root: the rows of a listing it does not own. */
    void showListing (zerval::presets::PresetListing& listing)
    {
        shownListing = &listing;
        rebuild();
    }

    bool mightContainSubItems() override { return isFolder; }
    juce::String getUniqueName() const override { return file.getFullPathName(); }
    int getItemHeight() const override { return tree.getItemHeight(); }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        const auto highlight = tree.findColour (juce::DirectoryContentsDisplayComponent::highlightColourId);

        if (auto* skin = dynamic_cast<MorvekBrowserSkin*> (&tree.getLookAndFeel()))
        {
            skin->drawPresetRow (g, width, height, file, isFolder, isSelected(), highlight);
            return;
        }

        if (isSelected())
            g.fillAll (highlight);

        g.setColour (tree.findColour (juce::TreeView::linesColourId));
        g.drawFittedText (isFolder ? file.getFileName() : file.getFileNameWithoutExtension(), 4, 0, width - 8,
            height, juce::Justification::centredLeft, 1);
    }

    void itemOpennessChanged (bool isNowOpen) override
    {
        if (! isNowOpen || ! isFolder)
            return;

        if (ownListing == nullptr)
        {
            ownListing =
                std::make_unique<zerval::presets::PresetListing> (tree.rootListing.getTimeSliceThread());
            ownListing->addChangeListener (this);
            shownListing = ownListing.get();
            ownListing->setDirectory (file);
        }
        else
            ownListing->refreshIfChanged();

        rebuild();
    }

    void itemDoubleClicked (const juce::MouseEvent& e) override
    {
        // Folders open and close; presets go to the browser.
        juce::TreeViewItem::itemDoubleClicked (e);

        if (! isFolder && tree.onPresetDoubleClicked != nullptr)
            tree.onPresetDoubleClicked (file);
    }

    /** The rows again from the latest list, keeping open the sub-folders that were open. A list
        of the folder already shown changes only the rows that differ, so the rows kept stay where
        they were, selected, scrolled to or open; otherwise the rows are made anew, a long list a
        part at a time (see fill). */
    void rebuild()
    {
        if (shownListing == nullptr)
            return;

        const auto entries = shownListing->getEntries();

        if (entries == shownEntries)
            return;

        if (updateInPlace (entries))
            return;

        for (int i = 0; i < getNumSubItems(); ++i)
            if (auto* sub = getSubItem (i); sub->isOpen())
                foldersToReopen.insert (static_cast<Row*> (sub)->file.getFileName());

        shownEntries = entries;
        shownFolder = shownListing->getDirectory();
        filled = 0;
        clearSubItems();

        if (! fill (PresetTree::rowsAtOnce))
            tree.fillLater (this);
    }

    /** Turns the rows shown into those of a new list of the same folder by removing and adding
        the rows that differ, both lists being in the listing's order. False, with nothing
        changed, where the rows shown are not all made yet or the lists differ too much for that
        to pay. */
    bool updateInPlace (const std::shared_ptr<const zerval::presets::ListedEntries>& entries)
    {
        if (shownEntries == nullptr || shownEntries->empty() || filled < shownEntries->size()
            || shownFolder != shownListing->getDirectory() || getNumSubItems() != (int) shownEntries->size())
            return false;

        const auto& next = *entries;
        const auto differing = countDifferences (*shownEntries, next);

        if (differing > maxRowsChangedInPlace)
            return false;

        for (size_t row = 0, at = 0; at < next.size() || row < (size_t) getNumSubItems();)
        {
            const auto* shown =
                row < (size_t) getNumSubItems() ? static_cast<Row*> (getSubItem ((int) row)) : nullptr;

            if (shown != nullptr && at < next.size() && shown->listed.name == next[at].name
                && shown->isFolder == next[at].isFolder)
            {
                ++row;
                ++at;
            }
            else if (shown != nullptr
                     && (at == next.size() || zerval::presets::comesBefore (shown->listed, next[at])))
                removeSubItem ((int) row);
            else
            {
                addSubItem (new Row (tree, shownFolder.getChildFile (next[at].name), next[at].isFolder),
                    (int) row);
                ++row;
                ++at;
            }
        }

        shownEntries = entries;
        filled = next.size();
        return true;
    }

    /** Rows to remove or add, counted from the two lists alone. */
    static size_t countDifferences (const zerval::presets::ListedEntries& shown,
        const zerval::presets::ListedEntries& next)
    {
        size_t differing = 0;

        for (size_t a = 0, b = 0; a < shown.size() || b < next.size();)
        {
            if (a < shown.size() && b < next.size() && shown[a].name == next[b].name
                && shown[a].isFolder == next[b].isFolder)
            {
                ++a;
                ++b;
                continue;
            }

            ++differing;

            if (differing > maxRowsChangedInPlace)
                break;

            if (a < shown.size() && (b == next.size() || zerval::presets::comesBefore (shown[a], next[b])))
                ++a;
            else
                ++b;
        }

        return differing;
    }

    /** Beyond this many changed rows the list is made anew: each change in place moves the rows
        after it. */
    static constexpr size_t maxRowsChangedInPlace = 500;

    /** Adds up to count more rows of the shown list; true once every row is there. */
    bool fill (size_t count)
    {
        if (shownEntries == nullptr)
            return true;

        const auto end = std::min (shownEntries->size(), filled + count);

        for (; filled < end; ++filled)
        {
            const auto& entry = (*shownEntries)[filled];
            auto* row = new Row (tree, shownFolder.getChildFile (entry.name), entry.isFolder);
            addSubItem (row);

            if (entry.isFolder && foldersToReopen.erase (entry.name) > 0)
                row->setOpen (true);
        }

        if (filled < shownEntries->size())
            return false;

        foldersToReopen.clear();
        return true;
    }

    void refreshOpenFolders()
    {
        for (int i = 0; i < getNumSubItems(); ++i)
        {
            auto* sub = static_cast<Row*> (getSubItem (i));

            if (sub->isOpen() && sub->ownListing != nullptr)
            {
                sub->ownListing->refreshIfChanged();
                sub->refreshOpenFolders();
            }
        }
    }

    void rebuildOpenFolders()
    {
        rebuild();

        for (int i = 0; i < getNumSubItems(); ++i)
            if (auto* sub = static_cast<Row*> (getSubItem (i)); sub->isOpen())
                sub->rebuildOpenFolders();
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { rebuild(); }

    PresetTree& tree;
    const juce::File file;
    const zerval::presets::ListedEntry listed; ///< the row's name as listed, for comparing lists
    const bool isFolder;
    std::unique_ptr<zerval::presets::PresetListing> ownListing;
    zerval::presets::PresetListing* shownListing = nullptr;
    std::shared_ptr<const zerval::presets::ListedEntries> shownEntries;
    juce::File shownFolder;
    size_t filled = 0;
    std::set<juce::String> foldersToReopen;

    JUCE_DECLARE_NON_COPYABLE (Row)
};

PresetTree::PresetTree (zerval::presets::PresetListing& listing)
    : rootListing (listing)
{
    root = std::make_unique<Row> (*this, listing.getDirectory(), true);
    setRootItemVisible (false);
    setRootItem (root.get());
    root->setOpen (true);
    root->showListing (rootListing);
    rootListing.addChangeListener (this);
}

PresetTree::~PresetTree()
{
    stopTimer();
    rootListing.removeChangeListener (this);
    setRootItem (nullptr);
    root.reset();
}

void PresetTree::setItemHeight (int newHeight)
{
    if (itemHeight == newHeight)
        return;

    itemHeight = newHeight;

    // The rows keep the height they were added with: add them again.
    setRootItem (nullptr);
    root = std::make_unique<Row> (*this, rootListing.getDirectory(), true);
    setRootItem (root.get());
    root->setOpen (true);
    root->showListing (rootListing);
}

void PresetTree::refresh()
{
    root->rebuildOpenFolders();
    fillAllNow();
}

void PresetTree::fillLater (Row* row)
{
    if (std::find (rowsToFill.begin(), rowsToFill.end(), row) == rowsToFill.end())
        rowsToFill.push_back (row);

    if (! isTimerRunning())
        startTimer (1);
}

void PresetTree::forgetFill (Row* row)
{
    rowsToFill.erase (std::remove (rowsToFill.begin(), rowsToFill.end(), row), rowsToFill.end());
}

void PresetTree::fillAllNow()
{
    while (! rowsToFill.empty())
    {
        auto* row = rowsToFill.front();
        forgetFill (row);
        row->fill (std::numeric_limits<size_t>::max());
    }

    stopTimer();
}

void PresetTree::timerCallback()
{
    // A part of each waiting list, a few milliseconds' worth, then back to the other messages.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 8.0;

    while (! rowsToFill.empty() && juce::Time::getMillisecondCounterHiRes() < end)
    {
        auto* row = rowsToFill.front();

        if (row->fill (rowsAtOnce / 4))
            forgetFill (row);
    }

    if (rowsToFill.empty())
        stopTimer();
}

void PresetTree::refreshIfChanged()
{
    rootListing.refreshIfChanged();
    root->refreshOpenFolders();
}

void PresetTree::changeListenerCallback (juce::ChangeBroadcaster*) { root->showListing (rootListing); }
