// How long the preset browser takes to list a large preset folder (2000 presets in 50
// sub-folders, every sub-folder opened in the tree), how well the message thread keeps painting
// meanwhile, and how long one preset takes to load.
// Run: build/bench/zerval_preset_bench (under tools/with-display.sh when there is no display).

#include "PluginProcessor.h"
#include "presets/PresetFiles.h"
#include "ui/QXMIDIbrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace juce
{
// The message loop's single step (juce_events); this build has no modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int numFolders = 50;
constexpr int presetsPerFolder = 40;
constexpr int loadRuns = 200;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

template <typename Condition>
bool pumpUntil (Condition condition, double timeoutMs)
{
    const auto end = nowMs() + timeoutMs;

    while (! condition())
    {
        if (nowMs() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Paints the browser every 10 ms on the message thread and keeps the worst figures. */
struct PaintProbe : public juce::Timer
{
    explicit PaintProbe (juce::Component& c)
        : component (c)
    {
    }

    void timerCallback() override
    {
        const auto start = nowMs();

        if (lastTick > 0.0)
            gapsMs.push_back (start - lastTick);

        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);

        paintsMs.push_back (nowMs() - start);
        lastTick = start;
    }

    juce::Component& component;
    double lastTick = 0.0;
    std::vector<double> gapsMs, paintsMs;
};

struct Summary
{
    double median = 0.0, max = 0.0;
};

/** Median and maximum, leaving out the first entries (the first paint decodes the icons and
    loads the fonts). */
Summary summarise (std::vector<double> values, size_t skip)
{
    values.erase (values.begin(), values.begin() + (std::ptrdiff_t) std::min (skip, values.size()));

    if (values.empty())
        return {};

    std::sort (values.begin(), values.end());
    return { values[values.size() / 2], values.back() };
}

int countPresetRows (juce::FileTreeComponent& tree)
{
    int rows = 0;

    if (auto* root = tree.getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            rows += root->getSubItem (i)->getNumSubItems();

    return rows;
}

juce::File makePresetFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("zerval-preset-bench", {}, false);

    ZervalAudioProcessor donor;
    juce::MemoryBlock blob;

    for (int f = 0; f < numFolders; ++f)
    {
        auto sub = folder.getChildFile ("Folder " + juce::String (f + 1));
        sub.createDirectory();

        for (int p = 0; p < presetsPerFolder; ++p)
        {
            const auto name = "Preset " + juce::String (f * presetsPerFolder + p + 1);
            zerval::presets::rename (donor, name);
            donor.getStateInformation (blob);
            sub.getChildFile (zerval::presets::fileNameFor (name))
                .replaceWithData (blob.getData(), blob.getSize());
        }
    }

    return folder;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto folder = makePresetFolder();
    ZervalAudioProcessor processor;
    processor.presetFolder = zerval::PresetFolder (folder, folder);

    const auto start = nowMs();
    QXMIDIbrowser browser (processor);
    browser.setBounds (0, 0, 1704, 484);

    PaintProbe probe (browser);
    probe.startTimer (10);

    const bool rootListed = pumpUntil (
        [&]
        {
            auto* root = browser.fileTree.getRootItem();
            return ! browser.directoryList.isStillLoading() && root != nullptr
                   && root->getNumSubItems() == numFolders;
        },
        60000.0);
    const auto rootMs = nowMs() - start;

    if (auto* root = browser.fileTree.getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            root->getSubItem (i)->setOpen (true);

    const bool allListed = pumpUntil (
        [&] { return countPresetRows (browser.fileTree) == numFolders * presetsPerFolder; }, 120000.0);
    const auto allMs = nowMs() - start;
    probe.stopTimer();

    // Loading one preset: read, check and replace the whole state.
    const auto preset = folder.getChildFile ("Folder 25/Preset 1000.qxp");
    std::vector<double> loads;

    for (int i = 0; i < loadRuns; ++i)
    {
        const auto t0 = nowMs();
        const auto result = zerval::presets::load (processor, preset);
        loads.push_back (nowMs() - t0);

        if (result.failed())
        {
            std::cerr << "load failed: " << result.getErrorMessage() << "\n";
            return 1;
        }
    }

    const auto later = summarise (probe.paintsMs, 1);
    const auto gaps = summarise (probe.gapsMs, 1);

    std::sort (loads.begin(), loads.end());
    double total = 0.0;
    for (auto t : loads)
        total += t;

    std::cout << "Preset browser, " << numFolders << " folders x " << presetsPerFolder << " presets\n"
              << "  root listed (" << numFolders << " folders):        " << rootMs << " ms"
              << (rootListed ? "" : "  (timed out)") << "\n"
              << "  all " << numFolders * presetsPerFolder << " presets listed, folders open: " << allMs
              << " ms" << (allListed ? "" : "  (timed out)") << "\n"
              << "  message thread meanwhile: " << probe.paintsMs.size() << " paints of the browser\n"
              << "    first paint " << (probe.paintsMs.empty() ? 0.0 : probe.paintsMs.front())
              << " ms; later paints median " << later.median << " ms, max " << later.max << " ms\n"
              << "    gap between 10 ms ticks after the first paint: median " << gaps.median << " ms, max "
              << gaps.max << " ms\n"
              << "Preset load (" << loadRuns << " runs): mean " << total / (double) loads.size()
              << " ms, median " << loads[loads.size() / 2] << " ms, max " << loads.back() << " ms\n";

    folder.deleteRecursively();
    return rootListed && allListed ? 0 : 1;
}
