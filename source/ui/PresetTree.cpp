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

    /** The rows again from the latest list, keeping open the sub-folders that were open. A long
        list is turned into rows a part at a time (see fill). */
    void rebuild()
    {
        if (shownListing == nullptr)
            return;

        const auto entries = shownListing->getEntries();

        if (entries == shownEntries)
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
