#include "ui/PresetTree.h"

#include "skins/MorvekBrowserSkin.h"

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

    /** The rows again from the latest list, keeping open the sub-folders that were open. */
    void rebuild()
    {
        if (shownListing == nullptr)
            return;

        const auto entries = shownListing->getEntries();

        if (entries == shownEntries)
            return;

        shownEntries = entries;
        std::set<juce::String> openFolders;

        for (int i = 0; i < getNumSubItems(); ++i)
            if (auto* sub = getSubItem (i); sub->isOpen())
                openFolders.insert (static_cast<Row*> (sub)->file.getFileName());

        clearSubItems();
        const auto folder = shownListing->getDirectory();

        for (const auto& entry : *entries)
        {
            auto* row = new Row (tree, folder.getChildFile (entry.name), entry.isFolder);
            addSubItem (row);

            if (entry.isFolder && openFolders.count (entry.name) > 0)
                row->setOpen (true);
        }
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
    rootListing.removeChangeListener (this);
    setRootItem (nullptr);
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

void PresetTree::refresh() { root->rebuildOpenFolders(); }

void PresetTree::refreshIfChanged()
{
    rootListing.refreshIfChanged();
    root->refreshOpenFolders();
}

void PresetTree::changeListenerCallback (juce::ChangeBroadcaster*) { root->showListing (rootListing); }
