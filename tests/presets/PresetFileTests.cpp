/*
 * Runs preset saving, loading and renaming against real files in a temporary folder. Each test
 * starts with its own folder and a processor holding the live state; a save writes that state to a
 * file, and a load puts a file's state back into a processor. A save also leaves the preset name
 * in the live state, so a test that compares file and state takes the state after the save, and
 * the two must then match byte for byte. Failing operations have to return a message and leave the
 * earlier name, state or file as it was.
 */
#include "helpers/EngineFixture.h"
#include "presets/FileSizeLimit.h"
#include "presets/PresetFiles.h"
#include "presets/TempFolder.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <sys/stat.h>

namespace presets = zerval::presets;
using zerval::test::getParam;
using zerval::test::setParam;
using zerval::test::stateOf;
using zerval::test::TempFolder;

namespace
{
// The result of the read is not passed on: a file that cannot be read gives an empty block, which
// then differs from any real state in a comparison.
juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Decodes with the framework's own reader rather than with presets::load, so a check of the saved
// name does not depend on the loading code under test. A blob without the attribute gives an empty
// string, and one that cannot be decoded gives the marker text.
juce::String nameInside (const juce::File& file)
{
    const auto block = contentsOf (file);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr ? xml->getStringAttribute ("presetName") : "<no state blob>";
}

// Searches sub-folders too and counts folders as well as files, so a size of 1 also means that no
// extra folder was made. Hidden entries are skipped; a test that cares about them has to list them
// itself.
juce::Array<juce::File> filesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true);
}

/** A processor and a preset folder in a temporary place ("Presets"; the personal fallback
        is "personal"). */
struct PresetFiles : public ::testing::Test
{
    // Must stay the first member: folder is built from its paths, and members are destroyed in
    // reverse order, so the temporary place outlives the other two.
    TempFolder temp;
    zerval::PresetFolder folder { temp / "Presets", temp / "personal" };
    ZervalAudioProcessor processor;

    // Only builds the path and creates nothing, which lets a test check that the folder does not
    // exist yet.
    juce::File presetFolder() const { return temp / "Presets"; }

    presets::SaveOutcome save (const juce::String& name, const juce::String& choice = presets::noSubFolder)
    {
        return presets::save (processor.getStateStore(), folder, name, choice);
    }
};
} // namespace

TEST_F (PresetFiles, SaveWritesTheStateBlobCarryingTheName)
{
    // Moves one parameter first, so that the saved blob has to carry a value set by this test.
    setParam (processor, "band8id", 4.5f);
    const auto saved = save ("A");

    ASSERT_TRUE (saved.result.wasOk()) << saved.result.getErrorMessage();
    EXPECT_EQ (saved.file, presetFolder().getChildFile ("A.qxp"));
    EXPECT_EQ (contentsOf (saved.file), stateOf (processor));
    EXPECT_EQ (nameInside (saved.file), "A");
    EXPECT_EQ (presets::storedName (processor.getValueTreeState().state), "A");
    EXPECT_EQ (filesIn (presetFolder()).size(), 1) << "no temporary file is left behind";
}

// The sub-folder is made before the save because a save does not create the chosen one: the choice
// "Gone" in AFailedWriteIsReportedAndTheNameGoesBack has to fail.
TEST_F (PresetFiles, SaveIntoASubFolder)
{
    (temp / "Presets/Drums").createDirectory();
    const auto saved = save ("B", "Drums");

    ASSERT_TRUE (saved.result.wasOk()) << saved.result.getErrorMessage();
    EXPECT_EQ (saved.file, presetFolder().getChildFile ("Drums/B.qxp"));
    EXPECT_EQ (nameInside (saved.file), "B");
}

TEST_F (PresetFiles, SavingTwiceUnderOneNameKeepsOneFileWithTheSecondState)
{
    setParam (processor, "band9id", 3.0f);
    ASSERT_TRUE (save ("Twice").result.wasOk());
    // The value differs from the first save, so the final comparison fails if the file still holds
    // the 3.0 state.
    setParam (processor, "band9id", -7.0f);
    const auto second = save ("Twice");

    ASSERT_TRUE (second.result.wasOk());
    EXPECT_EQ (filesIn (presetFolder()).size(), 1);
    EXPECT_EQ (contentsOf (second.file), stateOf (processor));
}

TEST_F (PresetFiles, BlankNamesAreRefusedAndNothingIsWritten)
{
    for (auto* name : { "", " ", "  \t\n" })
    {
        const auto saved = save (name);
        EXPECT_TRUE (saved.result.failed()) << "'" << name << "'";
        EXPECT_FALSE (saved.result.getErrorMessage().isEmpty());
        // The fixture's processor starts without a name, so a property found here could only come
        // from the refused save.
        EXPECT_FALSE (processor.getValueTreeState().state.hasProperty (presets::nameProperty()));
    }

    EXPECT_FALSE (presetFolder().exists()) << "nothing at all is written, not even the folder";
}

TEST_F (PresetFiles, NamesAreKeptAsTypedWhileFileNamesLoseWhatAFileNameCannotHold)
{
    const juce::String longName = juce::String::repeatedString ("Ö", 150); // 300 bytes in UTF-8

    // Each forbidden character becomes one underscore, and so does a leading dot, while later dots
    // stay. "../../escape" thus gives "_", ".", "_", "..", "_", "escape", that is "_._.._escape".
    // The long name is cut to 100 characters, 200 bytes in UTF-8, and with ".qxp" the file name
    // takes 204 bytes.
    const struct
    {
        juce::String name, fileName;
    } cases[] = {
        { "Warm Bus", "Warm Bus.qxp" },
        { "Drums/Kick", "Drums_Kick.qxp" },
        { "../../escape", "_._.._escape.qxp" },
        { ".hidden", "_hidden.qxp" },
        { "a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.qxp" },
        { "tab\there", "tab_here.qxp" },
        { juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f \xe2\x9c\x93"),
            juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f \xe2\x9c\x93.qxp") },
        { longName, juce::String::repeatedString ("Ö", 100) + ".qxp" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (presets::fileNameFor (c.name), c.fileName) << c.name;

        const auto saved = save (c.name);
        ASSERT_TRUE (saved.result.wasOk()) << c.name << ": " << saved.result.getErrorMessage();
        // The parent must be the preset folder itself: a slash in a name must neither pick a
        // sub-folder nor climb out of the folder.
        EXPECT_EQ (saved.file.getParentDirectory(), presetFolder()) << c.name;
        EXPECT_EQ (saved.file.getFileName(), c.fileName) << c.name;
        EXPECT_TRUE (saved.file.existsAsFile()) << c.name;
        EXPECT_EQ (nameInside (saved.file), c.name);
        EXPECT_EQ (presets::storedName (processor.getValueTreeState().state), c.name);
    }

    EXPECT_FALSE ((temp / "escape.qxp").exists());
    EXPECT_FALSE ((temp / "Presets/Drums").exists());
}

TEST_F (PresetFiles, AFailedWriteIsReportedAndTheNameGoesBack)
{
    (temp / "Presets/In the way.qxp").createDirectory();

    // An empty previousName means that the property is absent, which is not the same as an empty
    // name. Both starting points are tried because undoing the name means setting the old value in
    // one case and removing the property in the other.
    const struct
    {
        const char* what;
        std::optional<juce::String> previousName;
        juce::String name, choice;
    } cases[] = {
        { "a folder where the file should go, name set before", juce::String ("Old"), "In the way", "None" },
        { "a folder where the file should go, no name before", std::nullopt, "In the way", "None" },
        { "the chosen sub-folder has gone", juce::String ("Old"), "Fine", "Gone" },
        { "a folder choice that is a path", juce::String ("Old"), "Fine", "../elsewhere" },
    };

    for (const auto& c : cases)
    {
        auto& state = processor.getValueTreeState().state;

        if (c.previousName.has_value())
            state.setProperty (presets::nameProperty(), *c.previousName, nullptr);
        else
            state.removeProperty (presets::nameProperty(), nullptr);

        const auto saved = save (c.name, c.choice);

        EXPECT_TRUE (saved.result.failed()) << c.what;
        EXPECT_FALSE (saved.result.getErrorMessage().isEmpty()) << c.what;
        // storedName gives an empty string when no name is set, so presence is checked separately;
        // otherwise a property left behind with an empty value would go unnoticed.
        EXPECT_EQ (state.hasProperty (presets::nameProperty()), c.previousName.has_value()) << c.what;
        EXPECT_EQ (presets::storedName (state), c.previousName.value_or (juce::String())) << c.what;
    }

    EXPECT_TRUE ((temp / "Presets/In the way.qxp").isDirectory()) << "the folder in the way is left alone";
    EXPECT_FALSE ((temp / "elsewhere").exists());
}

// A re-save on a full disk: the framework's writer took a short write for a whole one, so the good
// preset was replaced by a truncated copy and the save reported success.
TEST_F (PresetFiles, ASaveThatDoesNotFitOnTheDiskKeepsTheOldPresetAndSaysWhy)
{
    setParam (processor, "band8id", 3.0f);
    const auto good = save ("Keep");
    ASSERT_TRUE (good.result.wasOk());
    const auto before = contentsOf (good.file);

    // Covers a write that fails at once (0), after one byte, halfway, and one byte short of the
    // old file's size.
    for (const rlim_t limit :
        { (rlim_t) 0, (rlim_t) 1, (rlim_t) before.getSize() / 2, (rlim_t) before.getSize() - 1 })
    {
        // The child works on a copy of this process's memory, so its parameter change never
        // reaches the processor here and every limit starts from the same state. The file system
        // is shared, so the checks below see what the child did to the file. The limit applies to
        // files and not to pipes, which is why the child can still send its message back.
        const auto reported = zerval::test::runWithFileSizeLimit (limit,
            [this]
            {
                setParam (processor, "band8id", -5.0f);
                const auto saved = save ("Keep");
                return saved.result.wasOk() ? std::string ("saved")
                                            : saved.result.getErrorMessage().toStdString();
            });

        EXPECT_EQ (reported, "file too large") << limit;
        EXPECT_EQ (contentsOf (good.file), before) << limit;
        EXPECT_EQ (filesIn (presetFolder()).size(), 1) << limit;
        // filesIn skips hidden entries, so a temporary file whose name starts with a dot needs
        // this separate listing.
        EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0)
            << "no temporary file is left behind";
    }

    // With room enough, the same save replaces it and keeps its permissions.
    ASSERT_EQ (::chmod (good.file.getFullPathName().toRawUTF8(), 0640), 0);
    // Has to be set again: the -5.0 above was set only in the children, and the processor here
    // still holds 3.0, which would write the old bytes once more.
    setParam (processor, "band8id", -5.0f);
    ASSERT_TRUE (save ("Keep").result.wasOk());
    EXPECT_NE (contentsOf (good.file), before);
    struct stat info;
    ASSERT_EQ (::stat (good.file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ (info.st_mode & 07777, 0640u);
}

// A new preset gets the permissions the user's umask allows, as any file the user makes: with
// umask 077 nobody else can read it, even in a shared preset folder.
TEST_F (PresetFiles, ANewPresetGetsThePermissionsTheUmaskAllows)
{
    for (const mode_t mask : { (mode_t) 022, (mode_t) 077, (mode_t) 002 })
    {
        // The umask belongs to the whole process, so it is put back straight after the save,
        // before an assertion can leave the test early.
        const auto previous = ::umask (mask);
        // The mask is printed in decimal, giving "Mask 18", "Mask 63" and "Mask 2". The names must
        // differ, since saving over an existing preset keeps that file's permissions.
        const auto saved = save ("Mask " + juce::String (mask));
        ::umask (previous);

        ASSERT_TRUE (saved.result.wasOk()) << mask;
        struct stat info;
        ASSERT_EQ (::stat (saved.file.getFullPathName().toRawUTF8(), &info), 0);
        // 0666 without the mask bits gives 0644 for 022, 0600 for 077 and 0664 for 002.
        EXPECT_EQ (info.st_mode & 07777, 0666u & ~mask) << std::oct << mask;
    }
}

TEST_F (PresetFiles, SavesIntoThePersonalFolderWhenTheSharedOneCannotBeCreated)
{
    // A regular file stands where a parent folder is needed, so creating the shared folder fails
    // whatever permissions the user running the test has.
    temp.write ("blocker", "not a folder");
    folder = zerval::PresetFolder (temp / "blocker/Presets", temp / "personal/Presets");

    const auto saved = save ("Fallback");
    ASSERT_TRUE (saved.result.wasOk()) << saved.result.getErrorMessage();
    EXPECT_EQ (saved.file, temp / "personal/Presets/Fallback.qxp");
    EXPECT_TRUE (saved.file.existsAsFile());
}

TEST_F (PresetFiles, LoadReplacesEveryParameterAndTheName)
{
    const std::pair<const char*, float> stored[] = { { "band1id", 9000.0f }, { "band8id", -6.0f },
        { "band10id", -12.0f }, { "button5id", 0.0f }, { "dtype", 2.0f } };

    for (auto& [id, value] : stored)
        setParam (processor, id, value);

    const auto saved = save ("Stored");
    ASSERT_TRUE (saved.result.wasOk());
    const auto storedState = stateOf (processor);

    // Starts from values the preset does not hold: another band1id, another name, and a band9id
    // that was never touched before saving. A load that merged instead of replacing would leave
    // some of them behind.
    ZervalAudioProcessor other;
    setParam (other, "band1id", 500.0f);
    setParam (other, "band9id", 5.0f);
    other.getValueTreeState().state.setProperty (presets::nameProperty(), "Something else", nullptr);

    ASSERT_TRUE (presets::load (other.getStateStore(), saved.file).wasOk());
    EXPECT_EQ (stateOf (other), storedState);
    EXPECT_FLOAT_EQ (getParam (other, "band9id"), 0.0f)
        << "a parameter not changed in the preset is reset too";
    EXPECT_EQ (presets::displayName (other.getValueTreeState().state), "Stored");
    EXPECT_EQ (getParam (other, "dtype"), 2.0f);
}

TEST_F (PresetFiles, ARenamedFileLoadsWithTheNameStoredInside)
{
    const auto saved = save ("Inner Name");
    ASSERT_TRUE (saved.result.wasOk());
    const auto renamed = presetFolder().getChildFile ("Outer Name.qxp");
    ASSERT_TRUE (saved.file.moveFileTo (renamed));

    // The save left "Inner Name" in the live state, so without this change the last check would
    // pass even if the load did not touch the name.
    presets::rename (processor.getStateStore(), "Current");
    ASSERT_TRUE (presets::load (processor.getStateStore(), renamed).wasOk());
    EXPECT_EQ (presets::storedName (processor.getValueTreeState().state), "Inner Name");
}

TEST_F (PresetFiles, FilesThatAreNotPresetsChangeNothingAndSayWhy)
{
    ZervalAudioProcessor donor;
    const auto donorBlob = stateOf (donor);

    // Well-formed XML under the wrong root tag, with a parameter id the processor knows: a loader
    // that ignored the tag could set band8id to 9.0.
    juce::MemoryOutputStream foreign;
    foreign.writeInt (0x21324356);
    const juce::String foreignXml ("<OTHER presetName=\"X\"><PARAM id=\"band8id\" value=\"9.0\"/></OTHER>");
    foreign.writeInt ((int) foreignXml.getNumBytesAsUTF8());
    foreign << foreignXml;
    foreign.writeByte (0);

    // One byte over the limit, with a valid blob at the start and zeros after it, so size is the
    // only thing that sets it apart from a good preset.
    juce::MemoryBlock huge;
    huge.setSize ((size_t) presets::maxPresetFileBytes + 1, true);
    huge.copyFrom (donorBlob.getData(), 0, donorBlob.getSize());

    (temp / "Presets/Folder.qxp").createDirectory();

    // Special files in the preset folder: reading one could wait for ever or never end.
    const auto fifo = temp / "Presets/fifo.qxp";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeroLink = temp / "Presets/zero.qxp";
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeroLink, true));

    // The entity a refers to itself, so a parser that expands it without a limit never finishes.
    juce::MemoryOutputStream entityBomb;
    const juce::String bombXml ("<!DOCTYPE PARAMS [<!ENTITY a \"&a;\">]><PARAMS presetName=\"&a;\"/>");
    entityBomb.writeInt (0x21324356);
    entityBomb.writeInt ((int) bombXml.getNumBytesAsUTF8());
    entityBomb << bombXml;
    entityBomb.writeByte (0);

    // Taken from a real state and written with the store's own writer, so the single bad value is
    // the only reason to refuse it.
    auto nanXml = donor.getValueTreeState().copyState().createXml();
    nanXml->getChildByAttribute ("id", "band10id")->setAttribute ("value", "nan");
    juce::MemoryBlock nanMaster;
    zerval::state::StateStore::writeBlob (*nanXml, nanMaster);

    const struct
    {
        const char* what;
        juce::File file;
    } cases[] = {
        { "text", temp.write ("Presets/text.qxp", "just some text") },
        { "empty", temp.write ("Presets/empty.qxp", juce::MemoryBlock()) },
        { "header only", temp.write ("Presets/short.qxp", juce::MemoryBlock (donorBlob.getData(), 8)) },
        { "another root tag", temp.write ("Presets/foreign.qxp", foreign.getMemoryBlock()) },
        { "far too large", temp.write ("Presets/huge.qxp", huge) },
        { "missing", temp / "Presets/missing.qxp" },
        { "a folder", temp / "Presets/Folder.qxp" },
        { "a FIFO", fifo },
        { "a link to /dev/zero", zeroLink },
        { "an entity bomb", temp.write ("Presets/entity.qxp", entityBomb.getMemoryBlock()) },
        { "a master gain of nan", temp.write ("Presets/nan.qxp", nanMaster) },
    };

    // A value and a name of its own make a partial load visible: whatever a rejected file managed
    // to change would differ from the snapshot.
    setParam (processor, "band8id", 2.5f);
    presets::rename (processor.getStateStore(), "Keep");
    const auto before = stateOf (processor);

    for (const auto& c : cases)
    {
        // On its own thread, so that a load that blocks fails the test instead of stalling it.
        auto pending = std::async (std::launch::async,
            [&] { return presets::load (processor.getStateStore(), c.file); });

        // A future from std::async waits for its thread when it is destroyed, so a load that is
        // still blocked has to be released before the loop can move on.
        if (pending.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            ADD_FAILURE() << c.what << " blocks the loader";
            juce::FileOutputStream unblock (c.file); // a writer lets the reader go
            pending.wait();
            continue;
        }

        const auto loaded = pending.get();
        EXPECT_TRUE (loaded.failed()) << c.what;
        EXPECT_FALSE (loaded.getErrorMessage().isEmpty()) << c.what;
        EXPECT_EQ (stateOf (processor), before) << c.what;
    }
}

TEST_F (PresetFiles, RenameTouchesNoFileAndAnEmptyNameReadsDefault)
{
    EXPECT_EQ (presets::displayName (processor.getValueTreeState().state), "Default") << "no name set";

    ASSERT_TRUE (save ("Saved").result.wasOk());
    const auto before = contentsOf (presetFolder().getChildFile ("Saved.qxp"));

    presets::rename (processor.getStateStore(), "Renamed");
    EXPECT_EQ (presets::displayName (processor.getValueTreeState().state), "Renamed");

    presets::rename (processor.getStateStore(), "");
    EXPECT_EQ (presets::displayName (processor.getValueTreeState().state), "Default");
    // Renaming to an empty string keeps the property with an empty value. The display name reads
    // "Default" both then and when no name was ever set, so only this check tells the two apart.
    EXPECT_TRUE (processor.getValueTreeState().state.hasProperty (presets::nameProperty()));

    EXPECT_EQ (filesIn (presetFolder()).size(), 1);
    EXPECT_EQ (contentsOf (presetFolder().getChildFile ("Saved.qxp")), before);
}
