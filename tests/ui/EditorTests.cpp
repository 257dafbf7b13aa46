/*
 * Drives a real processor and its editor through layout, parameter links, section switches, the
 * meter and the stored window size. Control changes are checked in both directions, from control
 * to parameter and back; what the editor picks up by timer or message needs the message loop
 * pumped before it can be seen. The settings tests share one file, reached through settingsFile(),
 * so they close the editor before they inspect, replace or delete it. The last group calls the
 * settings functions directly, with no editor, to pin down folder choice and size limits.
 */
#include "ui/EditorFixture.h"

#include "helpers/EngineFixture.h"
#include "settings/EditorSettings.h"

#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace zerval::test;

namespace
{
// Maps the child's bounds through each parent and transform up to the editor. Floats keep
// positions such as 321.5, which whole pixels would lose.
juce::Rectangle<float> areaInEditor (juce::Component& editor, juce::Component& child)
{
    return editor.getLocalArea (&child, child.getLocalBounds().toFloat());
}

// Compares the four edges, so an error in position and one in size both show. The tolerance of a
// hundredth of a pixel absorbs float rounding in the scaling.
void expectArea (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const juce::String& what)
{
    constexpr float tolerance = 0.01f;
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getRight(), expected.getRight(), tolerance) << what;
    EXPECT_NEAR (actual.getBottom(), expected.getBottom(), tolerance) << what;
}

// Collects the numbers of the knobs that do not respond. JUCE also reports a child as disabled
// when its parent is, so disabling the whole panel would return all fourteen.
std::set<int> disabledKnobs (Zerval& panel)
{
    std::set<int> disabled;

    for (int n = 1; n <= 14; ++n)
        if (! panel.getKnob (n).isEnabled())
            disabled.insert (n);

    return disabled;
}

// Writes a settings file as an earlier session would have left it. A side given as nullopt gets no
// key at all, which is a different case from a stored 0. The ASSERT ends this helper only, not the
// test that called it.
void writeSettings (const juce::File& file, std::optional<int> width, std::optional<int> height)
{
    juce::PropertiesFile settings (file, zerval::settings::editorSettingsOptions());

    if (width)
        settings.setValue ("Width", *width);

    if (height)
        settings.setValue ("Height", *height);

    ASSERT_TRUE (settings.save());
}
} // namespace

TEST_F (EditorTest, CreateEditorBuildsTheZervalEditor)
{
    // createEditor() hands ownership to the caller. The local pointer deletes the editor before
    // the fixture's processor goes away, the order JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<ZervalAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (processor.hasEditor());
}

TEST_F (EditorTest, ChildrenLandWhereTheLayoutPutsThemAtEverySize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> panel, meter, logo, modeChooser;
    };

    // The figures scale with the width: 1564 doubles the first row and 1173 is one and a half
    // times it. The panel starts 70 pixels outside the left edge, and its right edge, -70 + 852,
    // meets the editor's at 782. Going up to 1564 and then down to 1173 shows that each layout
    // starts from the design and not from the previous size.
    const Case cases[] = {
        { 782, 282, { -70.0f, 40.0f, 852.0f, 242.0f }, { 321.5f, 66.5f, 147.5f, 82.5f },
            { 0.0f, 0.0f, 300.0f, 33.0f }, { 300.0f, 0.0f, 300.0f, 33.0f } },
        { 1564, 564, { -140.0f, 80.0f, 1704.0f, 484.0f }, { 643.0f, 133.0f, 295.0f, 165.0f },
            { 0.0f, 0.0f, 600.0f, 66.0f }, { 600.0f, 0.0f, 600.0f, 66.0f } },
        { 1173, 423, { -105.0f, 60.0f, 1278.0f, 363.0f }, { 482.25f, 99.75f, 221.25f, 123.75f },
            { 0.0f, 0.0f, 450.0f, 49.5f }, { 450.0f, 0.0f, 450.0f, 49.5f } },
    };

    auto editor = openEditor();

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        const auto size = juce::String (c.width) + "x" + juce::String (c.height);
        expectArea (areaInEditor (*editor, editor->getPanel()), c.panel, "panel at " + size);
        expectArea (areaInEditor (*editor, editor->getMeter()), c.meter, "meter at " + size);
        expectArea (areaInEditor (*editor, editor->getLogo()), c.logo, "logo at " + size);
        expectArea (areaInEditor (*editor, editor->getModeChooser()), c.modeChooser,
            "mode chooser at " + size);

        // Every control sits at its panel bounds, 140 design units left and 80 down, at half scale.
        const float sx = 0.5f * (float) c.width / 782.0f, sy = 0.5f * (float) c.height / 282.0f;
        // At 782 x 282 a control at panel position 140, 0 lands at 0, 40. At 1173 x 423 the factor
        // is 0.75, so it lands at 0, 60.
        auto controlArea = [&] (juce::Rectangle<int> b)
        {
            return juce::Rectangle<float> ((float) (b.getX() - 140) * sx, (float) (b.getY() + 80) * sy,
                (float) b.getWidth() * sx, (float) b.getHeight() * sy);
        };

        for (int n = 1; n <= 14; ++n)
            expectArea (areaInEditor (*editor, editor->getPanel().getKnob (n)),
                controlArea (Zerval::knobBounds (n)), "Knob" + juce::String (n) + " at " + size);

        for (int n = 1; n <= 8; ++n)
            expectArea (areaInEditor (*editor, editor->getPanel().getSwitch (n)),
                controlArea (Zerval::switchBounds (n)), "Button" + juce::String (n) + " at " + size);
    }
}

TEST_F (EditorTest, KeepsItsAspectRatioWhenResizedInteractively)
{
    auto editor = openEditor();
    EXPECT_TRUE (editor->isResizable());
    ASSERT_NE (editor->getConstrainer(), nullptr);
    EXPECT_DOUBLE_EQ (editor->getConstrainer()->getFixedAspectRatio(), 782.0 / 282.0);

    // Dragging the corner to a size of another shape comes out at 782 : 282.
    editor->setBoundsConstrained ({ 0, 0, 1600, 500 });
    // Whole-pixel sides cannot hit the ratio exactly, hence the tolerance.
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 782.0 / 282.0, 0.01);
    // The starting size has the right ratio too, so this rules out a resize that was simply
    // ignored.
    EXPECT_NE (editor->getWidth(), 782);
}

TEST_F (EditorTest, StacksPanelMeterLogoAndModeChooserBackToFront)
{
    auto editor = openEditor();
    // A higher index is nearer the front. The index is -1 for a component that is not a child, so
    // the check that the panel is at least 0, with the strict order after it, proves that all four
    // are children.
    const int panel = editor->getIndexOfChildComponent (&editor->getPanel());
    const int meter = editor->getIndexOfChildComponent (&editor->getMeter());
    const int logo = editor->getIndexOfChildComponent (&editor->getLogo());
    const int modes = editor->getIndexOfChildComponent (&editor->getModeChooser());
    EXPECT_GE (panel, 0);
    EXPECT_LT (panel, meter);
    EXPECT_LT (meter, logo);
    EXPECT_LT (logo, modes);
    EXPECT_FALSE (editor->isOpaque());
}

TEST_F (EditorTest, EveryKnobDrivesItsOwnParameterAndFollowsIt)
{
    auto editor = openEditor();
    auto& params = processor.getValueTreeState();

    for (int n = 1; n <= 14; ++n)
    {
        auto& knob = editor->getPanel().getKnob (n);
        auto* target = params.getParameter (knobParameterIds[n - 1]);
        ASSERT_NE (target, nullptr);

        // Taken again for each knob, because earlier rounds leave their parameters at 0.8.
        std::vector<float> before;
        for (auto* p : processor.getParameters())
            before.push_back (p->getValue());

        // The value is given as a share of the knob's travel, so a skewed range still has to
        // arrive as 0.3. Synchronous notification makes the parameter change before this call
        // returns, with no pumping.
        knob.setValue (knob.proportionOfLengthToValue (0.3), juce::sendNotificationSync);
        EXPECT_NEAR (target->getValue(), 0.3f, 1e-3f) << "Knob" << n << " moves " << knobParameterIds[n - 1];

        // Exact comparison is right here: a parameter nobody touched keeps the very same float.
        int changed = 0;
        for (int i = 0; i < (int) before.size(); ++i)
            changed += processor.getParameters()[i]->getValue() != before[(size_t) i] ? 1 : 0;
        EXPECT_EQ (changed, 1) << "Knob" << n << " moves one parameter only";

        // The way back uses a value other than 0.3, so the knob has to move to pass.
        target->setValueNotifyingHost (0.8f);
        EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), 0.8, 1e-3)
            << "Knob" << n << " follows";
    }
}

TEST_F (EditorTest, KnobsShowParameterValuesFromTheStart)
{
    // Set before the editor exists, so the knobs must read their parameters when they are attached
    // instead of waiting for a change.
    setParam (processor, "band10id", -72.0f);
    setParam (processor, "band1id", 10000.0f);
    auto editor = openEditor();
    EXPECT_EQ (editor->getPanel().getKnob (10).getValue(), -72.0);
    EXPECT_NEAR (editor->getPanel().getKnob (1).valueToProportionOfLength (10000.0), 0.5, 1e-4)
        << "the knob takes the parameter's skew";
    // Nothing set this knob's parameter, so it shows the value the parameter starts with.
    EXPECT_EQ (editor->getPanel().getKnob (5).getValue(), 800.0);
}

TEST_F (EditorTest, EverySwitchDrivesItsOwnParameterAndFollowsIt)
{
    auto editor = openEditor();

    for (int n = 1; n <= 8; ++n)
    {
        auto& button = editor->getPanel().getSwitch (n);
        const char* id = switchParameterIds[n - 1];
        EXPECT_TRUE (button.getToggleState()) << "Button" << n << " starts on with its parameter";

        // Three routes in turn: parameter to button, button state to parameter, and a click. Each
        // starts from the state the previous one left, so the order matters.
        setParam (processor, id, 0.0f);
        EXPECT_FALSE (button.getToggleState()) << "Button" << n;

        button.setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ (getParam (processor, id), 1.0f) << "Button" << n;

        button.triggerClick(); // a click goes through the message loop
        pumpUntil ([&] { return ! button.getToggleState(); }, 500);
        EXPECT_EQ (getParam (processor, id), 0.0f) << "Button" << n;

        // Checked while this switch's parameter is 0 and the others are still 1, so a switch tied
        // to a second parameter would show up.
        for (int other = 1; other <= 8; ++other)
        {
            if (other == n)
                continue;

            EXPECT_EQ (getParam (processor, switchParameterIds[other - 1]), 1.0f)
                << "Button" << n << " left " << switchParameterIds[other - 1] << " alone";
        }

        // Back on for the next round, which expects the other seven to read 1.
        setParam (processor, id, 1.0f);
    }
}

TEST_F (EditorTest, FltrAndEqSwitchesEnableExactlyTheirKnobs)
{
    struct Case
    {
        float fltr, eq;
        std::set<int> disabled;
    };

    // Knobs 10 and 11 are in neither set, so they stay enabled even with both sections off.
    const std::set<int> filterKnobs { 1, 7 };
    const std::set<int> eqKnobs { 2, 3, 4, 5, 6, 8, 9, 12, 13, 14 };
    std::set<int> both (filterKnobs);
    both.insert (eqKnobs.begin(), eqKnobs.end());

    // Each row differs from the one before, so a passing row needs a fresh update. The fifth turns
    // EQ back on while FLTR stays off, which must free the EQ knobs alone.
    const Case cases[] = {
        { 0.0f, 1.0f, filterKnobs },
        { 1.0f, 1.0f, {} },
        { 1.0f, 0.0f, eqKnobs },
        { 0.0f, 0.0f, both },
        { 0.0f, 1.0f, filterKnobs },
        { 1.0f, 1.0f, {} },
    };

    auto editor = openEditor();
    auto& panel = editor->getPanel();

    for (const auto& c : cases)
    {
        setParam (processor, "button4id", c.fltr);
        setParam (processor, "button5id", c.eq);

        // The editor's timer follows the switches.
        pumpUntil ([&] { return disabledKnobs (panel) == c.disabled; }, 1000);
        EXPECT_EQ (disabledKnobs (panel), c.disabled) << "FLTR " << c.fltr << ", EQ " << c.eq;

        // The switches must outlast their own sections; a disabled one could not turn its section
        // back on by hand.
        for (int n = 1; n <= 8; ++n)
            EXPECT_TRUE (panel.getSwitch (n).isEnabled()) << "Button" << n;
    }
}

TEST_F (EditorTest, SectionSwitchesAutomatedOnTheAudioThreadReachTheKnobsThroughTheTimer)
{
    const std::set<int> eqKnobs { 2, 3, 4, 5, 6, 8, 9, 12, 13, 14 };
    // The steps add up, since each changes one switch and leaves the other. After the second, both
    // are off and the two sets are joined; the third restores EQ and leaves knobs 1 and 7
    // disabled.
    const struct
    {
        const char* id;
        float value;
        std::set<int> disabled;
    } steps[] = {
        { "button5id", 0.0f, eqKnobs },
        { "button4id", 0.0f, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14 } },
        { "button5id", 1.0f, { 1, 7 } },
        { "button4id", 1.0f, {} },
    };

    auto editor = openEditor();

    for (const auto& step : steps)
    {
        // Host automation: the parameter changes on the host's audio thread.
        std::thread audio ([this, &step] { setParam (processor, step.id, step.value); });
        // Joining before pumping means the write is complete when the editor looks, and keeps the
        // captured step alive for as long as the thread uses it.
        audio.join();

        // This thread runs the message loop, so the knobs get their new state here and not on the
        // thread that wrote the parameter.
        EXPECT_TRUE (pumpUntil ([&] { return disabledKnobs (editor->getPanel()) == step.disabled; }, 1000))
            << step.id << " = " << step.value;
    }
}

TEST_F (EditorTest, KnobsFollowSectionSwitchesTurnedOffBeforeTheEditorOpened)
{
    // No editor sees these changes happen; a new one starts from the switches as they are.
    setParam (processor, "button4id", 0.0f);
    // Lets work queued by the change run out while no editor is open, so it cannot reach the new
    // one later.
    pumpMessages (20);

    auto editor = openEditor();
    // Checked with no pumping after opening: the knobs have to be right from construction, before
    // a timer tick.
    EXPECT_EQ (disabledKnobs (editor->getPanel()), (std::set<int> { 1, 7 }));

    // Closed first, so that the next two changes happen with no editor listening.
    editor.reset();
    setParam (processor, "button4id", 1.0f);
    setParam (processor, "button5id", 0.0f);
    pumpMessages (20);

    editor = openEditor();
    EXPECT_EQ (disabledKnobs (editor->getPanel()), (std::set<int> { 2, 3, 4, 5, 6, 8, 9, 12, 13, 14 }));
}

TEST_F (EditorTest, FeedsTheMeterFromTheProcessorLevel)
{
    auto editor = openEditor();
    auto& meter = editor->getMeter();
    EXPECT_EQ (meter.getFrameIndex(), 0);

    struct Case
    {
        float level;
        int frame;
    };

    // The frame is the fourth root of the level times 60, rounded: 0.3 gives 0.74 and so 44, and
    // 1/16 gives 0.5 and so 30. A level of 2 stops at the last frame, 59. Zero comes last because
    // the meter starts at frame 0, so it has to fall back to pass.
    for (const Case& c :
        { Case { 0.3f, 44 }, Case { 1.0f / 16.0f, 30 }, Case { 2.0f, 59 }, Case { 0.0f, 0 } })
    {
        processor.getMeterLevel().store (c.level);
        // The meter moves only on each fourth reading it is fed, so the wait has to span several.
        EXPECT_TRUE (pumpUntil ([&] { return meter.getFrameIndex() == c.frame; }, 1000))
            << "level " << c.level << " shows frame " << meter.getFrameIndex();
    }
}

TEST_F (EditorTest, OpensAndClosesRepeatedly)
{
    for (int i = 0; i < 5; ++i)
    {
        auto editor = openEditor();
        // Alternates off and on, so from the second pass a change is pending or just handled when
        // the editor closes. There are no value checks: the test passes by surviving.
        setParam (processor, "button5id", (float) (i % 2));
        pumpMessages (30);
    }

    // The last pass left the switch off. Changing it with no editor open would reach a listener
    // that a closed editor had failed to remove.
    setParam (processor, "button5id", 1.0f);
    pumpMessages (20);
}

TEST_F (EditorTest, OpeningAndClosingWithoutAResizeWritesNoSettingsFile)
{
    // Hosts, and JUCE's LV2 helper during the build, open editors nobody resizes.
    for (int i = 0; i < 2; ++i)
    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 782, 282));
    }

    EXPECT_FALSE (settingsFile().exists());
    // Even the folder must not appear, so merely opening an editor leaves no trace on disk.
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());

    // A stored size is read but not written back when the user leaves it alone.
    writeSettings (settingsFile(), 1000, 360);
    // Noted after the file is written and before the editor opens. The time is compared as well as
    // the bytes, since a rewrite with the same content would leave the bytes equal.
    const auto written = settingsFile().getLastModificationTime();
    juce::MemoryBlock before, after;
    ASSERT_TRUE (settingsFile().loadFileAsData (before));

    openEditor().reset();
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_EQ (before, after);
    EXPECT_EQ (settingsFile().getLastModificationTime(), written);
}

TEST_F (EditorTest, FirstRunOpensAtBaseSizeAndStoresAResizeOnClose)
{
    // Ties the fixture's path to the one the settings code uses; otherwise the file checks below
    // could look at the wrong place and prove nothing.
    EXPECT_EQ (zerval::settings::editorSettingsFile(), settingsFile());
    ASSERT_FALSE (settingsFile().exists());

    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 782);
        EXPECT_EQ (editor->getHeight(), 282);
        // The size reaches the file when the editor is destroyed at the end of this block, so the
        // checks on the file have to come after it.
        editor->setSize (1173, 423);
    }

    ASSERT_TRUE (settingsFile().existsAsFile());

    // JUCE's compressed binary properties start with "CPRP".
    juce::MemoryBlock bytes;
    ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 4u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "CPRP");

    juce::PropertiesFile stored (settingsFile(), zerval::settings::editorSettingsOptions());
    EXPECT_EQ (stored.getIntValue ("Width"), 1173);
    EXPECT_EQ (stored.getIntValue ("Height"), 423);
    EXPECT_EQ (stored.getAllProperties().size(), 2);

    auto reopened = openEditor();
    EXPECT_EQ (reopened->getWidth(), 1173);
    EXPECT_EQ (reopened->getHeight(), 423);
    // The children must be laid out for the stored size as well: these are the 782 x 282 meter
    // bounds times 1.5.
    expectArea (areaInEditor (*reopened, reopened->getMeter()), { 482.25f, 99.75f, 221.25f, 123.75f },
        "meter after reopening");
}

TEST_F (EditorTest, OpensAtTheStoredSizeOrTheBaseSizeForEachSide)
{
    struct Case
    {
        std::optional<int> width, height;
        int expectedWidth, expectedHeight;
    };

    // Each side falls back by itself, so a missing or non-positive value takes the base for that
    // side and leaves the other alone: -20 x 300 opens at 782 x 300. The shape is not restored in
    // these cases.
    const Case cases[] = {
        { 1564, 564, 1564, 564 },
        { 900, 500, 900, 500 }, // applied as stored, whatever its shape
        { 1000, std::nullopt, 1000, 282 },
        { std::nullopt, 423, 782, 423 },
        { 0, 0, 782, 282 },
        { -20, 300, 782, 300 },
    };

    for (const auto& c : cases)
    {
        writeSettings (settingsFile(), c.width, c.height);
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), c.expectedWidth)
            << c.width.value_or (-1) << "x" << c.height.value_or (-1);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight)
            << c.width.value_or (-1) << "x" << c.height.value_or (-1);
        // Closed before the file is deleted, so nothing done on closing can put a file back for
        // the next case.
        editor.reset();
        settingsFile().deleteFile();
    }
}

TEST_F (EditorTest, UnreadableSettingsFileGivesTheBaseSize)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());

    // An empty file, the right marker before data that is not compressed, and well-formed XML
    // whose root is not PROPERTIES.
    for (const char* content : { "", "CPRP garbage that does not inflate", "<xml/>" })
    {
        ASSERT_TRUE (settingsFile().replaceWithText (content));
        auto editor = openEditor();
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 782, 282)) << "'" << content << "'";
    }
}

TEST_F (EditorTest, SettingsFilesTheFrameworkCouldNotReadSafelyAreKeptAside)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    const auto keptAs = settingsFile().getSiblingFile ("Zerval.mod.unreadable");

    // Tags that open and never close: a parser that calls itself for each level would go 20000
    // calls deep.
    juce::String nested ("<PROPERTIES>");
    for (int i = 0; i < 20000; ++i)
        nested << "<a>";

    // JUCE's compressed form around a megabyte of one letter: it would all be read as one value.
    juce::MemoryOutputStream inflating;
    inflating.write ("CPRP", 4);
    {
        // The compressor writes its remaining output when destroyed, so this block must end before
        // the stream's data is used.
        juce::GZIPCompressorOutputStream zipped (inflating, 9);
        // Announces one entry. The letters after it contain no zero byte to end the text.
        zipped.writeInt (1);
        zipped.writeRepeatedByte ('a', 1 << 20);
    }

    // Each maker puts a different hazard at the settings path. Opening a FIFO for reading waits
    // until something opens it for writing, so the file's kind has to be checked before it is
    // opened.
    const std::function<void()> makers[] = {
        [&] { settingsFile().replaceWithText (nested); },
        [&] { settingsFile().replaceWithData (inflating.getData(), inflating.getDataSize()); },
        [&] { mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600); },
    };

    for (const auto& make : makers)
    {
        make();
        auto editor = openEditor(); // a FIFO would block here
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 782, 282));
        // A resize gives the editor something to store on closing, which shows that the path is
        // usable again.
        editor->setSize (1173, 423);
        editor.reset();

        EXPECT_TRUE (keptAs.exists() || keptAs.isSymbolicLink());
        EXPECT_TRUE (settingsFile().existsAsFile()); // the new size, in a fresh file
        // Both files go, or the one kept aside in this round would satisfy the check in the next.
        keptAs.deleteFile();
        settingsFile().deleteFile();
    }
}

TEST (EditorSettings, ConfigFolderFollowsAnAbsoluteXdgConfigHome)
{
    ScopedConfigFolder config; // restores the variable afterwards
    // Asked of JUCE and not spelled out, so the expected folder fits the machine running the test.
    const auto juceDefault = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    struct Case
    {
        const char* value;
        juce::File folder;
    };

    const Case cases[] = {
        { "/tmp/zerval-elsewhere", juce::File ("/tmp/zerval-elsewhere") },
        { "relative/folder", juceDefault }, // the XDG rule ignores relative paths
        { "", juceDefault },
    };

    for (const auto& c : cases)
    {
        // The final 1 replaces a value that is already set. The variable belongs to the whole
        // process, which is why it is restored when the test ends.
        setenv ("XDG_CONFIG_HOME", c.value, 1);
        EXPECT_EQ (zerval::settings::userConfigFolder(), c.folder) << "'" << c.value << "'";
        EXPECT_EQ (zerval::settings::editorSettingsFile(), c.folder.getChildFile ("Zerval/Zerval.mod"))
            << "'" << c.value << "'";
    }
}

TEST (EditorSettings, StoredSizesStayBetweenTheBaseSizeAndTheLargestSize)
{
    const auto file = juce::File::createTempFile (".mod");
    const juce::Point<int> base { 782, 282 };

    struct Case
    {
        juce::int64 width, height;
        juce::Point<int> largest, expected;
    };
    // The shape is corrected only when a side is out of range: 1000 x 1000 stays, but 5000 x 300
    // becomes the largest 782 : 282 area inside it, 300 / 282 * 782 = 832 wide. For a million each
    // way the screen's width decides: 1920 / 782 * 282 gives 692. Where the screen is smaller than
    // the base size, the base size wins.
    const Case cases[] = {
        { 1173, 423, { 1920, 1080 }, { 1173, 423 } }, // in range: as stored
        { 1000, 1000, { 1920, 1080 }, { 1000, 1000 } }, // in range, any shape
        { 1000000, 1000000, { 1920, 1080 }, { 1920, 692 } }, // too large: the base shape that fits
        { 100000, 100000, base * 4, { 3128, 1128 } }, // no screen known: four times the base size
        { 1, 1, { 1920, 1080 }, { 782, 282 } }, // too small: the base size
        { 5000, 300, { 1920, 1080 }, { 832, 300 } }, // one side too large
        { 10000000000, 423, { 1920, 1080 }, { 1173, 423 } }, // beyond an int
        { 1173, 423, { 640, 480 }, { 782, 282 } }, // a screen smaller than the base size
    };

    for (const auto& c : cases)
    {
        {
            // Destroyed at the end of the block, which writes the values to disk for the second
            // object to load.
            juce::PropertiesFile settings (file, zerval::settings::editorSettingsOptions());
            settings.setValue ("Width", c.width);
            settings.setValue ("Height", c.height);
        }

        juce::PropertiesFile settings (file, zerval::settings::editorSettingsOptions());
        EXPECT_EQ (zerval::settings::readEditorSize (settings, base, c.largest), c.expected)
            << c.width << "x" << c.height;
    }

    file.deleteFile();
}

TEST_F (EditorTest, AHugeStoredSizeOpensNoLargerThanTheScreen)
{
    writeSettings (settingsFile(), 1000000, 1000000);
    // Asked at run time, because the limit depends on the screen of the machine running the test.
    const auto largest = zerval::settings::largestEditorSize ({ 782, 282 });
    auto editor = openEditor();
    EXPECT_LE (editor->getWidth(), largest.x);
    EXPECT_LE (editor->getHeight(), largest.y);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 782.0 / 282.0, 0.01);
}
