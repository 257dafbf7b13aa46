// How long the preset browser takes to list a large preset folder (2000 presets in 50
// sub-folders, every sub-folder opened in the tree), how the message thread keeps painting
// meanwhile, and how long one preset takes to load. Then folders of 5 000 and 100 000 presets:
// the time to the first rows and to the whole list against a plain listing of the same folder
// (std::filesystem, measured in the same run), the longest the message thread went without
// painting, the time a reopening takes with and without a change, how long closing takes while
// the browser scans, and the CPU the process uses while its message loop idles, before and after
// the browser was opened.
// Run: build/bench/zerval_preset_bench (under tools/with-display.sh when there is no display).

#include "PluginProcessor.h"
#include "presets/PresetFiles.h"
#include "ui/QXMIDIbrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sys/resource.h>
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
constexpr int listingRuns = 5;
constexpr int loadRuns = 200;
constexpr int paintIntervalMs = 5;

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

struct Figures
{
    std::vector<double> rootMs, allMs, paintMs, tickGapMs, loadMs;
};

/** Paints the browser on the message thread at a steady rate and notes how long each paint
    takes and how far apart the ticks come. The first paint of a browser (which decodes the
    icons and loads the fonts) is left out. */
struct PaintProbe : public juce::Timer
{
    PaintProbe (juce::Component& c, Figures& f)
        : component (c)
        , figures (f)
    {
    }

    void timerCallback() override
    {
        const auto start = nowMs();

        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);

        if (lastTick > 0.0)
        {
            figures.tickGapMs.push_back (start - lastTick);
            figures.paintMs.push_back (nowMs() - start);
        }

        lastTick = start;
    }

    juce::Component& component;
    Figures& figures;
    double lastTick = 0.0;
};

struct Summary
{
    double median = 0.0, max = 0.0;
};

Summary summarise (std::vector<double> values)
{
    if (values.empty())
        return {};

    std::sort (values.begin(), values.end());
    return { values[values.size() / 2], values.back() };
}

std::ostream& operator<< (std::ostream& out, const Summary& s)
{
    return out << s.median << " / " << s.max << " ms";
}

int countPresetRows (PresetTree& tree)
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
            zerval::presets::rename (donor.getStateStore(), name);
            donor.getStateInformation (blob);
            sub.getChildFile (zerval::presets::fileNameFor (name))
                .replaceWithData (blob.getData(), blob.getSize());
        }
    }

    return folder;
}

/** Opens a browser on the preset folder, waits until its root is listed, opens every sub-folder
    in the tree and waits until every preset is listed. */
struct AlwaysShown : public zerval::ui::BrowserToggle
{
    bool isBrowserShown() const noexcept override { return true; }
    void setBrowserShown (bool) override {}
};

bool listOnce (ZervalAudioProcessor& processor, Figures& figures)
{
    AlwaysShown alwaysShown;

    const auto start = nowMs();
    QXMIDIbrowser browser (processor.getStateStore(), processor.getPresetFolder(), alwaysShown);
    browser.setBounds (0, 0, 1704, 484);

    PaintProbe probe (browser, figures);
    probe.startTimer (paintIntervalMs);

    const bool rootListed = pumpUntil (
        [&]
        {
            auto* root = browser.fileTree.getRootItem();
            return ! browser.directoryList.isStillLoading() && root != nullptr
                   && root->getNumSubItems() == numFolders;
        },
        60000.0);
    figures.rootMs.push_back (nowMs() - start);

    if (auto* root = browser.fileTree.getRootItem())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            root->getSubItem (i)->setOpen (true);

    const bool allListed = pumpUntil (
        [&] { return countPresetRows (browser.fileTree) == numFolders * presetsPerFolder; }, 120000.0);
    figures.allMs.push_back (nowMs() - start);

    probe.stopTimer();
    return rootListed && allListed;
}
/** CPU time this process used, user and system, in ms. */
double cpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec * 1000.0 + (double) usage.ru_utime.tv_usec / 1000.0
           + (double) usage.ru_stime.tv_sec * 1000.0 + (double) usage.ru_stime.tv_usec / 1000.0;
}

/** How long the idle CPU is measured: 2 s, or ZERVAL_PRESET_BENCH_IDLE_MS. */
double idleMs()
{
    return juce::SystemStats::getEnvironmentVariable ("ZERVAL_PRESET_BENCH_IDLE_MS", "2000").getDoubleValue();
}

/** Percent of one core this process uses while its message loop waits for the given time, as an
    application's does: asleep until a message comes. */
double idleCpuPercent (double ms)
{
    struct Alarm : public juce::Timer
    {
        void timerCallback() override
        {
            rang = true;
            stopTimer();
        }

        bool rang = false;
    } alarm;

    const auto startCpu = cpuMs();
    const auto start = nowMs();
    alarm.startTimer ((int) ms);

    while (! alarm.rang)
        juce::dispatchNextMessageOnSystemQueue (false);

    return 100.0 * (cpuMs() - startCpu) / (nowMs() - start);
}

juce::File makeFlatPresetFolder (int count)
{
    // In memory where it can be: deleting 100 000 files from a disk takes minutes.
    const juce::File shm ("/dev/shm");
    auto folder = (shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory))
                      .getNonexistentChildFile ("zerval-preset-bench-flat", {}, false);
    folder.createDirectory();

    ZervalAudioProcessor donor;
    juce::MemoryBlock blob;
    donor.getStateInformation (blob);

    for (int p = 0; p < count; ++p)
        folder.getChildFile ("Preset " + juce::String (p + 1) + zerval::presets::fileExtension)
            .replaceWithData (blob.getData(), blob.getSize());

    return folder;
}

/** The reference: the folder's presets listed with std::filesystem, as any program would list
    them (names only, unsorted). Returns the number found. */
int listPlainly (const juce::File& folder)
{
    namespace fs = std::filesystem;
    int listed = 0;

    for (const auto& entry : fs::directory_iterator (folder.getFullPathName().toStdString()))
        if (entry.path().extension() == ".qxp" || entry.is_directory())
            ++listed;

    return listed;
}

int numRows (QXMIDIbrowser& browser)
{
    auto* root = browser.fileTree.getRootItem();
    return root != nullptr ? root->getNumSubItems() : 0;
}

/** A flat folder of count presets: first rows, whole list, message-thread gaps, reopening with
    and without a change, closing mid-scan, idle CPU. */
bool benchFlatFolder (int count)
{
    const auto folder = makeFlatPresetFolder (count);

    std::vector<double> referenceRuns;
    int listed = 0;

    for (int run = 0; run < 3; ++run)
    {
        const auto referenceStart = nowMs();
        listed = listPlainly (folder);
        referenceRuns.push_back (nowMs() - referenceStart);
    }

    const auto referenceMs = summarise (referenceRuns).median;
    const auto idleWithoutBrowser = idleCpuPercent (idleMs());

    // The save dialog's folder choice lists the sub-folders on the message thread.
    const auto subFoldersStart = nowMs();
    const auto subFolders = zerval::PresetFolder (folder, folder).listSubFolders();
    const auto subFoldersMs = nowMs() - subFoldersStart;

    ZervalAudioProcessor processor;
    processor.getPresetFolder() = zerval::PresetFolder (folder, folder);
    AlwaysShown alwaysShown;
    Figures figures;

    const auto start = nowMs();
    auto browser =
        std::make_unique<QXMIDIbrowser> (processor.getStateStore(), processor.getPresetFolder(), alwaysShown);
    browser->setBounds (0, 0, 1704, 484);
    PaintProbe probe (*browser, figures);
    probe.startTimer (paintIntervalMs);

    auto& b = *browser;
    const bool firstShown = pumpUntil ([&b] { return numRows (b) > 0; }, 600000.0);
    const auto firstMs = nowMs() - start;
    const bool listedWhole = pumpUntil ([&b] { return ! b.directoryList.isStillLoading(); }, 600000.0);
    const auto listedMs = nowMs() - start;
    const bool allShown = pumpUntil ([&b, count] { return numRows (b) == count; }, 600000.0);
    const auto allMs = nowMs() - start;
    probe.stopTimer();
    const auto gaps = summarise (figures.tickGapMs);
    const auto paints = figures.paintMs.size();
    const auto paintTimes = summarise (figures.paintMs);

    const auto reopenStart = nowMs();
    browser->fileTree.refreshIfChanged();
    const auto reopenMs = nowMs() - reopenStart;
    const bool rescanned = browser->directoryList.isStillLoading();

    std::cerr << "idle with the browser open (" << count << " presets)" << std::endl;
    const auto idleWithBrowser = idleCpuPercent (idleMs());

    // One preset saved since: the browser lists the folder again, and keeps painting meanwhile.
    const auto added = folder.getChildFile (juce::String ("Preset 0") + zerval::presets::fileExtension);
    added.create();
    figures = {};
    probe.lastTick = 0.0;
    probe.startTimer (paintIntervalMs);
    const auto changedStart = nowMs();
    browser->fileTree.refreshIfChanged();
    const bool changedShown = pumpUntil (
        [&b, count] { return ! b.directoryList.isStillLoading() && numRows (b) == count + 1; }, 600000.0);
    const auto changedMs = nowMs() - changedStart;
    probe.stopTimer();
    const auto changedGaps = summarise (figures.tickGapMs);
    added.deleteFile();

    const auto closeStart = nowMs();
    browser.reset();
    const auto closeIdleMs = nowMs() - closeStart;

    // Closing while the browser scans, at points spread over the scan (reading the folder, then
    // sorting it, then making the rows).
    std::vector<double> closeMs;

    for (const double fraction : { 0.0, 0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0 })
    {
        auto scanning = std::make_unique<QXMIDIbrowser> (processor.getStateStore(),
            processor.getPresetFolder(), alwaysShown);
        scanning->setBounds (0, 0, 1704, 484);
        const auto openedAt = nowMs();
        pumpUntil ([&] { return nowMs() - openedAt >= fraction * listedMs; }, 600000.0);

        const auto closingAt = nowMs();
        scanning.reset();
        closeMs.push_back (nowMs() - closingAt);
    }

    const auto closing = summarise (closeMs);

    std::cout << "Flat folder of " << count << " presets (reference, std::filesystem listing: " << referenceMs
              << " ms, " << listed << " files)\n"
              << "  first rows shown:  " << firstMs << " ms (" << firstMs / referenceMs
              << "x the reference)\n"
              << "  whole list read and sorted: " << listedMs << " ms (" << listedMs / referenceMs
              << "x the reference)\n"
              << "  whole list shown:  " << allMs << " ms (" << allMs / referenceMs << "x the reference)\n"
              << "  meanwhile, painting every " << paintIntervalMs << " ms: " << paints << " paints of "
              << paintTimes << ", message thread ticks apart " << gaps << " (median / longest)\n"
              << "  sub-folders for the save dialog: " << subFoldersMs << " ms ("
              << subFoldersMs / referenceMs << "x the reference, " << subFolders.size() << " found)\n"
              << "  reopening, folder unchanged: " << reopenMs << " ms"
              << (rescanned ? " (RESCANNED)" : ", no rescan") << "\n"
              << "  reopening after one preset was saved: whole new list shown in " << changedMs << " ms ("
              << changedMs / referenceMs << "x the reference), ticks apart " << changedGaps << "\n"
              << "  closing: " << closeIdleMs << " ms when idle; mid-scan, at 8 points: " << closing
              << " (median / longest)\n"
              << "  idle afterwards: " << idleWithBrowser << " % of a core with the browser open, "
              << idleWithoutBrowser << " % before it was opened\n";

    folder.deleteRecursively();
    return firstShown && listedWhole && allShown && changedShown && ! rescanned;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto folder = makePresetFolder();
    ZervalAudioProcessor processor;
    processor.getPresetFolder() = zerval::PresetFolder (folder, folder);

    Figures figures;
    bool complete = true;

    for (int i = 0; i < listingRuns; ++i)
        complete = listOnce (processor, figures) && complete;

    // Loading one preset: read, check and replace the whole state.
    const auto preset = folder.getChildFile ("Folder 25/Preset 1000.qxp");

    for (int i = 0; i < loadRuns; ++i)
    {
        const auto start = nowMs();
        const auto result = zerval::presets::load (processor.getStateStore(), preset);
        figures.loadMs.push_back (nowMs() - start);

        if (result.failed())
        {
            std::cerr << "load failed: " << result.getErrorMessage() << "\n";
            return 1;
        }
    }

    std::cout << "Preset browser on " << numFolders << " folders x " << presetsPerFolder << " presets, "
              << listingRuns << " runs, median / max\n"
              << "  root listed (" << numFolders << " folders):            " << summarise (figures.rootMs)
              << "\n"
              << "  all sub-folders open, " << numFolders * presetsPerFolder
              << " presets listed: " << summarise (figures.allMs) << "\n"
              << "  meanwhile, painting every " << paintIntervalMs
              << " ms on the message thread: " << figures.paintMs.size() << " paints of "
              << summarise (figures.paintMs) << ", ticks apart " << summarise (figures.tickGapMs) << "\n"
              << "Preset load, " << loadRuns << " runs:                  " << summarise (figures.loadMs)
              << "\n";

    folder.deleteRecursively();

    const auto only =
        juce::SystemStats::getEnvironmentVariable ("ZERVAL_PRESET_BENCH_ONLY", {}).getIntValue();

    for (const int count : { 5000, 100000 })
        if (only == 0 || only == count)
            complete = benchFlatFolder (count) && complete;

    return complete ? 0 : 1;
}
