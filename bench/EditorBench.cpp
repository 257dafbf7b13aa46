// Editor figures: time from createEditor to the first paint, memory of the decoded pictures, and
// the CPU an idle editor takes while its meter runs; then the memory once the editor covers four
// times its base size in pixels (a 200 % screen at Size 200 %), where it draws the doubled pictures.
// Needs an X display:
//     tools/with-display.sh build/bench/zerval_editor_bench [seconds]
// The editor settings file goes to a temporary folder, so the editor opens at 782 x 282.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "settings/EditorSettings.h"
#include "ui/ControlIds.h"
#include "ui/Pictures.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace juce
{
// JUCE's per-platform dispatch; MessageManager::runDispatchLoop can run only once per process.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

long residentKiB()
{
    long kib = -1;

    if (auto* f = std::fopen ("/proc/self/status", "r"))
    {
        char line[256];

        while (std::fgets (line, sizeof (line), f) != nullptr)
            if (std::sscanf (line, "VmRSS: %ld kB", &kib) == 1)
                break;

        std::fclose (f);
    }

    return kib;
}

/** Runs the message loop until the condition holds or the time is up; blocks between events
        like the application's own loop does. */
bool runUntil (const std::function<bool()>& condition, double timeoutMs)
{
    const double end = nowMs() + timeoutMs;

    while (! condition() && nowMs() < end)
        juce::dispatchNextMessageOnSystemQueue (false);

    return condition();
}

/** Sits on top of the editor and notes when the first paint pass reaches it. */
struct PaintProbe : juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override
    {
        if (firstPaintMs == 0.0)
            firstPaintMs = nowMs();
    }
    double firstPaintMs = 0.0;
};

struct OpenTiming
{
    double constructMs, firstPaintMs;
};

/** createEditor, put it in a window, wait for the first paint. */
OpenTiming openAndTime (ZervalAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor,
    PaintProbe& probe)
{
    probe.firstPaintMs = 0.0;
    const double start = nowMs();
    editor.reset (processor.createEditor());
    const double constructed = nowMs();

    editor->addAndMakeVisible (probe);
    probe.setBounds (editor->getLocalBounds());
    editor->setTopLeftPosition (50, 50);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    runUntil ([&] { return probe.firstPaintMs > 0.0; }, 5000.0);

    return { constructed - start, probe.firstPaintMs - start };
}

void close (std::unique_ptr<juce::AudioProcessorEditor>& editor, PaintProbe& probe)
{
    editor->removeChildComponent (&probe);
    editor->removeFromDesktop();
    editor.reset();
    runUntil ([] { return false; }, 50.0);
}

size_t bytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (size_t) data.lineStride * (size_t) data.height;
}

/** CPU share of one core over `seconds` while the editor is on screen and the message loop runs. */
double idleCpuPercent (double seconds)
{
    const double wallStart = nowMs();
    const double cpuStart = cpuSeconds();
    runUntil ([] { return false; }, seconds * 1000.0);
    return 100.0 * (cpuSeconds() - cpuStart) / ((nowMs() - wallStart) / 1000.0);
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? juce::jmax (1.0, std::atof (argv[1])) : 10.0;

    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr,
            "zerval_editor_bench needs an X display (run it through tools/with-display.sh)\n");
        return 1;
    }

    const auto configFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("zerval-editor-bench", "", false);
    configFolder.createDirectory();
    setenv ("XDG_CONFIG_HOME", configFolder.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        ZervalAudioProcessor processor;
        PaintProbe probe;
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        // The processor alone, no editor: its own threads (the convolution loaders) wake up too.
        const double baselineCpu = idleCpuPercent (seconds);

        // The floor for a 10 ms meter feed on this machine: a timer that does nothing.
        double emptyTimerCpu = 0.0;
        {
            struct EmptyTimer : juce::Timer
            {
                void timerCallback() override {}
            } emptyTimer;
            emptyTimer.startTimer (ZervalAudioProcessorEditor::meterIntervalMs);
            emptyTimerCpu = idleCpuPercent (seconds) - baselineCpu;
        }

        const long rssBefore = residentKiB();
        const auto cold = openAndTime (processor, editor, probe);
        const long rssOpen = residentKiB();
        close (editor, probe);

        // The image cache keeps the decoded pictures for a while, so a second editor reuses them.
        const auto warm = openAndTime (processor, editor, probe);

        size_t knobBytes = 0, switchBytes = 0;
        for (int n = 1; n <= zerval::ui::numKnobs; ++n)
            knobBytes += bytesOf (zerval::pictures::knobStrip (n));
        for (int n = 1; n <= zerval::ui::numSwitches; ++n)
            switchBytes += bytesOf (zerval::pictures::switchPicture (n));
        const size_t backgroundBytes = bytesOf (zerval::pictures::background());
        const size_t meterBytes = bytesOf (zerval::pictures::meterStrip());
        const size_t logoBytes = bytesOf (zerval::pictures::logo());
        const size_t totalBytes = knobBytes + switchBytes + backgroundBytes + meterBytes + logoBytes;

        // Silent: the meter's timer runs but the frame never changes.
        processor.getMeterLevel().store (0.0f);
        const double silentCpu = idleCpuPercent (seconds);

        // Running: a level that swings through the whole scale every two seconds, written every 5 ms
        // as an audio callback would, so the meter shows a new frame every 40 ms.
        std::atomic<bool> feeding { true };
        std::thread feeder (
            [&]
            {
                const double start = nowMs();
                while (feeding.load())
                {
                    const double t = (nowMs() - start) / 1000.0;
                    processor.getMeterLevel().store (
                        (float) (0.3 * 0.5 * (1.0 + std::sin (juce::MathConstants<double>::pi * t))));
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
            });
        const double runningCpu = idleCpuPercent (seconds);
        feeding.store (false);
        feeder.join();

        // Four times the base size: the doubled pictures are decoded as the editor paints them.
        editor->setSize (4 * ZervalAudioProcessorEditor::baseWidthPixels,
            4 * ZervalAudioProcessorEditor::baseHeightPixels);
        probe.setBounds (editor->getLocalBounds());
        probe.firstPaintMs = 0.0;
        editor->repaint();
        runUntil ([&] { return probe.firstPaintMs > 0.0; }, 5000.0);
        runUntil ([] { return false; }, 200.0);
        const long rssLarge = residentKiB();

        using zerval::pictures::Set;
        size_t doubledBytes = bytesOf (zerval::pictures::background (Set::doubled))
                              + bytesOf (zerval::pictures::meterStrip (Set::doubled))
                              + bytesOf (zerval::pictures::logo (Set::doubled))
                              + bytesOf (zerval::pictures::headerArtwork (Set::doubled));
        for (int n = 1; n <= zerval::ui::numKnobs; ++n)
            doubledBytes += bytesOf (zerval::pictures::knobStrip (n, Set::doubled));
        for (int n = 1; n <= zerval::ui::numSwitches; ++n)
            doubledBytes += bytesOf (zerval::pictures::switchPicture (n, Set::doubled));

        close (editor, probe);

        std::printf ("Zerval editor (%s build)\n",
#if JUCE_DEBUG
            "Debug"
#else
            "Release"
#endif
        );
        std::printf ("  createEditor to first paint, first editor:  %7.1f ms (constructor %.1f ms)\n",
            cold.firstPaintMs, cold.constructMs);
        std::printf ("  createEditor to first paint, second editor: %7.1f ms (constructor %.1f ms)\n",
            warm.firstPaintMs, warm.constructMs);
        std::printf ("  decoded pictures: %.1f MiB (knob strips %.1f, meter strip %.1f, background %.1f, "
                     "switches %.2f, logo %.2f)\n",
            (double) totalBytes / 1048576.0, (double) knobBytes / 1048576.0, (double) meterBytes / 1048576.0,
            (double) backgroundBytes / 1048576.0, (double) switchBytes / 1048576.0,
            (double) logoBytes / 1048576.0);
        std::printf ("  resident memory: %.1f MiB before the first editor, %.1f MiB with it open\n",
            (double) rssBefore / 1024.0, (double) rssOpen / 1024.0);
        std::printf ("  at four times the base size: %.1f MiB resident; doubled pictures %.1f MiB decoded\n",
            (double) rssLarge / 1024.0, (double) doubledBytes / 1048576.0);
        std::printf (
            "  CPU over %.0f s, %% of one core: %.2f with no editor (an empty 10 ms timer adds %.2f); "
            "editor open %.2f silent, %.2f with the meter moving\n",
            seconds, baselineCpu, emptyTimerCpu, silentCpu, runningCpu);

        if (cold.firstPaintMs <= 0.0 || warm.firstPaintMs <= 0.0)
            status = 1;
    }

    configFolder.deleteRecursively();
    return status;
}
