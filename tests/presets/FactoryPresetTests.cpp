#include "helpers/EngineFixture.h"
#include "presets/FactoryPresets.h"
#include "presets/FileSizeLimit.h"
#include "presets/PresetFiles.h"
#include "presets/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace presets = zerval::presets;
using namespace zerval::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double referenceHz = 1000.0;

const presets::FactoryPreset* findPreset (const juce::String& fileName)
{
    static const auto all = presets::factoryPresets();

    for (auto& p : all)
        if (p.fileName == fileName)
            return &p;

    return nullptr;
}

/** Gain in dB at each frequency, relative to 1 kHz, of the processor loaded with a preset. A quiet
        sine keeps the saturating modes in their linear region. */
std::map<double, double> relativeResponse (const presets::FactoryPreset& preset,
    const std::vector<double>& hz)
{
    ZervalAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, 512);
    processor.setStateInformation (preset.data, (int) preset.size);
    processor.prepareForOfflineRendering (rate, 512);

    auto gainAt = [&processor] (double f)
    {
        const auto in = sine (f, rate, (int) rate / 2, 2, 0.01f);
        return steadyGainDb (in, render (processor, in, 512));
    };

    const double reference = gainAt (referenceHz);
    std::map<double, double> response;

    for (auto f : hz)
        response[f] = gainAt (f) - reference;

    return response;
}

juce::MemoryBlock bytesOf (const presets::FactoryPreset& preset) { return { preset.data, preset.size }; }

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (FactoryPresets, EachIsAStateBlobNamedLikeItsFile)
{
    const auto all = presets::factoryPresets();
    EXPECT_GE (all.size(), 8);
    EXPECT_LE (all.size(), 14);

    ZervalAudioProcessor fresh;
    const auto defaults = stateOf (fresh);

    for (const auto& preset : all)
    {
        ASSERT_TRUE (preset.fileName.endsWith (presets::fileExtension)) << preset.fileName;

        ZervalAudioProcessor processor;
        processor.setStateInformation (preset.data, (int) preset.size);
        const auto name = presets::storedName (processor.getValueTreeState().state);
        EXPECT_EQ (presets::fileNameFor (name), preset.fileName) << "the name inside matches the file";
        EXPECT_EQ (stateOf (processor), bytesOf (preset))
            << preset.fileName << ": a blob the processor writes";
        EXPECT_NE (stateOf (processor), defaults) << preset.fileName;
    }
}

TEST (FactoryPresets, EachMeasuresTheResponseItsNamePromises)
{
    // Gain relative to 1 kHz at 48 kHz: { frequency, lowest dB, highest dB }.
    struct Check
    {
        double hz, lowDb, highDb;
    };

    struct Case
    {
        const char* preset;
        const char* promise;
        std::vector<Check> checks;
    };

    constexpr double any = 100.0;
    const Case cases[] = {
        { "Vocal Presence.qxp", "rumble gone, less mud, presence and air lifted",
            { { 40, -any, -10 }, { 200, -5, -1.5 }, { 3000, 1.5, 5 }, { 12000, 1, 5 } } },
        { "Drum Bus.qxp", "fuller lows, less box, more snap",
            { { 50, 1.5, 5 }, { 400, -5, -1.5 }, { 6000, 1, 5 } } },
        { "Mix Bus Glue.qxp", "gentle: within 2.5 dB from 40 Hz to 10 kHz, the console's top roll-off tamed",
            { { 40, -2.5, 2.5 }, { 100, -2.5, 2.5 }, { 300, -2.5, 2.5 }, { 3000, -2.5, 2.5 },
                { 10000, -2.5, 2.5 }, { 15000, -5, 0 } } },
        { "Mastering Polish.qxp", "within 1.5 dB everywhere, the top octave lifted",
            { { 30, -1.5, 1.5 }, { 100, -1.5, 1.5 }, { 250, -1.5, 1.5 }, { 4000, -1.5, 1.5 },
                { 16000, 0.4, 2 } } },
        { "De-Mud.qxp", "a dip in the low mids, the ends above it",
            { { 300, -any, -2.5 }, { 60, 0, 3 }, { 5000, 0, 3 } } },
        { "Air Lift.qxp", "highs up, the rest untouched",
            { { 100, -0.5, 0.5 }, { 3000, -0.5, 1 }, { 16000, 2.5, 5 } } },
        { "Telephone.qxp", "band-limited: lows and highs far down",
            { { 100, -any, -15 }, { 10000, -any, -15 }, { 1500, -1, 6 } } },
        { "Kick Punch.qxp", "low thump, boxiness scooped, beater click",
            { { 50, 2, 6 }, { 350, -any, -1.5 }, { 4000, 2, 6 } } },
        { "Acoustic Guitar.qxp", "boom rolled off, less mud, sparkle added",
            { { 40, -any, -8 }, { 200, -5, -1 }, { 5000, 1, 4 } } },
        { "Warm Tape.qxp", "dark top, round bottom", { { 16000, -any, -10 }, { 80, 1, 5 } } },
    };

    EXPECT_EQ ((int) std::size (cases), presets::factoryPresets().size())
        << "every factory preset is checked";

    for (const auto& c : cases)
    {
        const auto* preset = findPreset (c.preset);
        ASSERT_NE (preset, nullptr) << c.preset;

        std::vector<double> frequencies;
        for (const auto& check : c.checks)
            frequencies.push_back (check.hz);

        const auto response = relativeResponse (*preset, frequencies);

        for (const auto& check : c.checks)
        {
            const double db = response.at (check.hz);
            EXPECT_GE (db, check.lowDb) << c.preset << " (" << c.promise << ") at " << check.hz << " Hz";
            EXPECT_LE (db, check.highDb) << c.preset << " (" << c.promise << ") at " << check.hz << " Hz";
        }
    }
}

TEST (FactoryPresets, InstallCopiesEachOnceAndNeverReplacesAFile)
{
    TempFolder temp;
    const auto factory = temp / "Presets/Factory";
    const auto all = presets::factoryPresets();
    ASSERT_GE (all.size(), 2);

    ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk()) << "creates the folders it needs";
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFiles, "*.qxp"), all.size());

    for (const auto& preset : all)
        EXPECT_EQ (contentsOf (factory.getChildFile (preset.fileName)), bytesOf (preset)) << preset.fileName;

    // The user changes one preset and deletes another; later starts leave both as they are.
    const auto changed = factory.getChildFile (all[0].fileName);
    const auto deleted = factory.getChildFile (all[1].fileName);
    ASSERT_TRUE (changed.replaceWithText ("the user's own"));
    ASSERT_TRUE (deleted.deleteFile());

    ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk());
    EXPECT_EQ (changed.loadFileAsString(), "the user's own");
    EXPECT_FALSE (deleted.exists());

    // A preset this version adds (one the folder has never had) arrives.
    ASSERT_TRUE (factory.getChildFile (".installed").replaceWithText (all[0].fileName + "\n"));
    ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk());
    EXPECT_EQ (changed.loadFileAsString(), "the user's own");
    EXPECT_EQ (contentsOf (deleted), bytesOf (all[1]));
}

// A first opening on a full disk wrote empty presets and recorded them as copied, so they were
// never copied again and each one read "Preset not loaded".
TEST (FactoryPresets, ACopyThatDoesNotFitOnTheDiskLeavesNothingHalfWrittenAndIsMadeLater)
{
    const auto all = presets::factoryPresets();
    size_t smallest = all[0].size, largest = all[0].size;

    for (const auto& preset : all)
    {
        smallest = std::min (smallest, preset.size);
        largest = std::max (largest, preset.size);
    }

    for (const rlim_t limit : { (rlim_t) 0, (rlim_t) (smallest + largest) / 2 })
    {
        TempFolder temp;
        const auto factory = temp / "Presets/Factory";
        const auto reported = zerval::test::runWithFileSizeLimit (limit,
            [&temp]
            {
                const auto result = presets::installFactoryPresets (temp / "Presets");
                return result.wasOk() ? std::string ("ok") : result.getErrorMessage().toStdString();
            });

        EXPECT_NE (reported.find ("file too large"), std::string::npos) << limit << ": " << reported;

        // Every preset there is whole, and none is recorded that is not there.
        const auto recorded =
            juce::StringArray::fromLines (factory.getChildFile (".installed").loadFileAsString());

        for (const auto& preset : all)
        {
            const auto file = factory.getChildFile (preset.fileName);

            if (file.exists())
                EXPECT_EQ (contentsOf (file), bytesOf (preset)) << limit << ": " << preset.fileName;
            else
                EXPECT_FALSE (recorded.contains (preset.fileName)) << limit << ": " << preset.fileName;
        }

        EXPECT_EQ (factory.findChildFiles (juce::File::findFiles, false, ".*.qxp.*").size(), 0)
            << "no temporary file is left behind";

        // With room again, the next opening completes the copy.
        ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk());

        for (const auto& preset : all)
            EXPECT_EQ (contentsOf (factory.getChildFile (preset.fileName)), bytesOf (preset))
                << preset.fileName;
    }
}

TEST (FactoryPresets, CopiesLeftEmptyOrCutShortByAnEarlierVersionAreRepaired)
{
    TempFolder temp;
    const auto factory = temp / "Presets/Factory";
    const auto all = presets::factoryPresets();
    ASSERT_GE (all.size(), 4);
    ASSERT_TRUE (factory.createDirectory().wasOk());
    juce::StringArray names;

    for (const auto& preset : all)
    {
        ASSERT_TRUE (factory.getChildFile (preset.fileName).create().wasOk()); // empty
        names.add (preset.fileName);
    }

    temp.write ("Presets/Factory/.installed", names.joinIntoString ("\n") + "\n");
    temp.write ("Presets/Factory/" + all[1].fileName, juce::MemoryBlock (all[1].data, all[1].size / 2));

    // A preset the user changed and saved, and one the user deleted, stay as they are.
    ZervalAudioProcessor processor;
    setParam (processor, "band8id", 4.0f);
    const auto changed = temp.write ("Presets/Factory/" + all[2].fileName, stateOf (processor));
    ASSERT_TRUE (factory.getChildFile (all[3].fileName).deleteFile());

    ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk());

    for (int i = 0; i < all.size(); ++i)
    {
        const auto file = factory.getChildFile (all[i].fileName);

        if (i == 2)
            EXPECT_EQ (contentsOf (file), stateOf (processor));
        else if (i == 3)
            EXPECT_FALSE (file.exists());
        else
            EXPECT_EQ (contentsOf (file), bytesOf (all[i])) << all[i].fileName;
    }
}

// Anyone who can write into a shared preset folder can plant the record: it must never block,
// flood or crash the opening of the browser.
TEST (FactoryPresets, AHostileRecordIsNeitherReadNorTrusted)
{
    const auto all = presets::factoryPresets();

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> plant;
        bool recordReplaced;
    };
    const Case cases[] = {
        { "a FIFO",
            [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0666), 0); },
            true },
        { "a 4 GB sparse file",
            [] (const juce::File& f)
            {
                const int fd = ::open (f.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0644);
                ASSERT_GE (fd, 0);
                ASSERT_EQ (::ftruncate (fd, (off_t) 4 << 30), 0);
                ::close (fd);
            },
            true },
        { "a link to /dev/zero",
            [] (const juce::File& f)
            { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); },
            true },
        { "a link to itself",
            [] (const juce::File& f)
            { ASSERT_EQ (::symlink (".installed", f.getFullPathName().toRawUTF8()), 0); },
            true },
        { "text that is not UTF-8",
            [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData ("\xff\xfe\n", 3)); }, true },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); }, false },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto factory = temp / "Presets/Factory";
        ASSERT_TRUE (factory.createDirectory().wasOk());
        const auto record = factory.getChildFile (".installed");
        c.plant (record);

        auto install = std::async (std::launch::async,
            [&temp] { return presets::installFactoryPresets (temp / "Presets"); });

        if (install.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        {
            std::fprintf (stderr, "installing beside %s did not finish within a minute\n", c.what);
            std::fflush (stderr);
            std::_Exit (1);
        }

        const auto result = install.get();
        EXPECT_EQ (result.wasOk(), c.recordReplaced) << c.what << ": " << result.getErrorMessage();

        for (const auto& preset : all)
            EXPECT_EQ (contentsOf (factory.getChildFile (preset.fileName)), bytesOf (preset)) << c.what;

        if (c.recordReplaced)
        {
            struct stat info;
            ASSERT_EQ (::lstat (record.getFullPathName().toRawUTF8(), &info), 0) << c.what;
            EXPECT_TRUE (S_ISREG (info.st_mode)) << c.what;
            EXPECT_EQ (juce::StringArray::fromLines (record.loadFileAsString().trim()).size(), all.size())
                << c.what;
        }
    }
}

// Whoever can write into a shared preset folder can make the record a link to a file only the user
// can read: the installer must not copy that file's lines into the record it writes, which anyone
// can read.
TEST (FactoryPresets, TheRecordNeverCarriesAnotherFilesLinesIntoThePresetFolder)
{
    const auto all = presets::factoryPresets();
    const juce::String secret = "-----BEGIN PRIVATE KEY-----\nsecret line\n";

    struct Case
    {
        const char* what;
        int (*link) (const char* target, const char* path);
    };
    const Case cases[] = {
        { "a symbolic link", [] (const char* target, const char* path) { return ::symlink (target, path); } },
        { "a hard link", [] (const char* target, const char* path) { return ::link (target, path); } },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto factory = temp / "Presets/Factory";
        ASSERT_TRUE (factory.createDirectory().wasOk());
        const auto key = temp.write ("private/key", secret);
        ASSERT_EQ (::chmod (key.getFullPathName().toRawUTF8(), 0600), 0);
        const auto record = factory.getChildFile (".installed");
        ASSERT_EQ (c.link (key.getFullPathName().toRawUTF8(), record.getFullPathName().toRawUTF8()), 0)
            << c.what;

        ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk()) << c.what;

        struct stat info;
        ASSERT_EQ (::lstat (record.getFullPathName().toRawUTF8(), &info), 0) << c.what;
        EXPECT_TRUE (S_ISREG (info.st_mode)) << c.what;
        EXPECT_FALSE (record.loadFileAsString().contains ("secret")) << c.what;

        const auto names = juce::StringArray::fromLines (record.loadFileAsString().trim());
        EXPECT_EQ (names.size(), all.size()) << c.what;

        for (const auto& preset : all)
            EXPECT_TRUE (names.contains (preset.fileName)) << c.what << ": " << preset.fileName;

        EXPECT_EQ (key.loadFileAsString(), secret) << c.what;
        ASSERT_EQ (::stat (key.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0600u) << c.what;
    }
}

// In a shared preset folder anyone can make "Factory" before the user does: as a link into one of
// the user's own folders (the copies would land there), or as a folder that everyone can write
// into (its owner can swap it for such a link at any moment). Nothing is written into either;
// reading what is there is harmless.
TEST (FactoryPresets, AFactoryFolderThatAnotherUserMadeIsNeverWrittenInto)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files that belong to another user needs root";

    constexpr uid_t stranger = 54321;
    const auto all = presets::factoryPresets();

    struct Case
    {
        const char* what;
        uid_t owner;
        bool link;
        bool written;
    };
    const Case cases[] = {
        { "a link another user made", stranger, true, false },
        { "a folder another user made, writable by all", stranger, false, false },
        { "a link the user made", ::geteuid(), true, true },
        { "a folder the administrator made", 0, false, true },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto own = temp / "own";
        const auto factory = temp / "Presets/Factory";
        ASSERT_TRUE (own.createDirectory().wasOk());
        ASSERT_TRUE (factory.getParentDirectory().createDirectory().wasOk());
        const auto path = factory.getFullPathName().toRawUTF8();

        if (c.link)
            ASSERT_EQ (::symlink (own.getFullPathName().toRawUTF8(), path), 0);
        else
            ASSERT_TRUE (factory.createDirectory().wasOk() && ::chmod (path, 0777) == 0);

        ASSERT_EQ (::lchown (path, c.owner, c.owner), 0) << c.what;

        const auto result = presets::installFactoryPresets (temp / "Presets");
        EXPECT_EQ (result.wasOk(), c.written) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (factory
                       .findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                           juce::File::FollowSymlinks::no)
                       .size(),
            c.written ? all.size() + 1 : 0)
            << c.what;

        // When everything is there already, nothing needs writing and nothing is reported.
        if (! c.written)
        {
            EXPECT_TRUE (result.getErrorMessage().contains ("another user")) << result.getErrorMessage();
            ASSERT_EQ (::lchown (path, ::geteuid(), ::geteuid()), 0);
            ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk());
            ASSERT_EQ (::lchown (path, c.owner, c.owner), 0);
            EXPECT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk()) << c.what;
        }
    }
}

TEST (FactoryPresets, InstallSaysWhyWhenTheFolderCannotBeMade)
{
    TempFolder temp;
    const auto blocker = temp.write ("Presets", juce::String ("a file where the folder should be"));

    const auto result = presets::installFactoryPresets (blocker);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (blocker.getFullPathName())) << result.getErrorMessage();
}

TEST (FactoryPresets, ASaveAimedAtTheFactoryFolderLandsInThePresetFolderItself)
{
    TempFolder temp;
    zerval::PresetFolder folder { temp / "Presets", temp / "personal" };
    ASSERT_TRUE (presets::installFactoryPresets (temp / "Presets").wasOk());
    const auto first = presets::factoryPresets()[0];

    ZervalAudioProcessor processor;
    setParam (processor, "band8id", 5.0f);
    const auto saved = presets::save (processor.getStateStore(), folder,
        first.fileName.upToLastOccurrenceOf (".", false, false), presets::factoryFolderName);

    ASSERT_TRUE (saved.result.wasOk()) << saved.result.getErrorMessage();
    EXPECT_EQ (saved.file, temp / ("Presets/" + first.fileName));
    EXPECT_EQ (contentsOf (temp / ("Presets/Factory/" + first.fileName)), bytesOf (first))
        << "the factory copy is untouched";
}
