#include "ui/QXMIDIbrowser.h"

#include "presets/PresetFiles.h"
#include "ui/Notice.h"

QXMIDIbrowser::QXMIDIbrowser (zerval::state::StateStore& s, const zerval::PresetFolder& folder,
    zerval::ui::BrowserToggle& toggle)
    : store (s)
    , browserToggle (toggle)
{
    setSize (160, 600);
    scanThread.startThread();
    addAndMakeVisible (fileTree);
    setLookAndFeel (&browserSkin);
    fileTree.onPresetDoubleClicked = [this] (const juce::File& file) { fileDoubleClicked (file); };
    directoryList.setDirectory (folder.get());
    fileTree.setItemHeight (40);
}

QXMIDIbrowser::~QXMIDIbrowser()
{
    setLookAndFeel (nullptr);
    // The tree's sub-folder lists scan on this thread too: stop it while they all still exist.
    scanThread.stopThread (2000);
}

void QXMIDIbrowser::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour::fromFloatRGBA (0.0f, 0.0f, 0.0f, 0.7f));
    g.fillRect (getWidth() - panelWidth, 0, panelWidth, panelHeight);
}

void QXMIDIbrowser::resized() { fileTree.setBounds (getWidth() - panelWidth, 30, panelWidth, panelHeight); }

bool QXMIDIbrowser::closesOnClickAt (juce::Point<int> position) const noexcept
{
    // The limits lie inside the panel (width − 254, 467), so a click on the panel's top strip
    // left of that line closes the browser as well.
    return position.y >= 0 && position.y <= 467 && position.x >= 0 && position.x < getWidth() - 254;
}

void QXMIDIbrowser::mouseDown (const juce::MouseEvent& e)
{
    if (closesOnClickAt (e.getPosition()))
        close();
}

void QXMIDIbrowser::close()
{
    setVisible (false);
    browserToggle.setBrowserShown (false);
}

void QXMIDIbrowser::fileDoubleClicked (const juce::File& file)
{
    // A double-click on a folder opens or closes it in the tree; the browser stays.
    if (file.isDirectory())
        return;

    close();

    const auto loaded = zerval::presets::load (store, file);

    if (loaded.failed())
        zerval::ui::showNotice ("Preset not loaded",
            "\"" + file.getFullPathName() + "\" could not be loaded: " + loaded.getErrorMessage()
                + ".\nThe current settings are unchanged.",
            getTopLevelComponent());

    if (auto* parent = getParentComponent())
        parent->repaint();
}
