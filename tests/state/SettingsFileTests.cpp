#include "helpers/EngineFixture.h"
#include "settings/SettingsFileCheck.h"
#include "state/StateBlobCheck.h"
#include "state/StateFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

using zerval::test::getParam;
using zerval::test::setParam;
using zerval::test::stateOf;

namespace
{
/** A scratch folder, removed afterwards. */
struct Scratch : testing::Test
{
    void SetUp() override
    {
        folder = juce::File::createTempFile ("zerval-settings-" + juce::String (getpid()));
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File withText (const juce::String& name, const juce::String& text) const
    {
        auto f = file (name);
        EXPECT_TRUE (f.replaceWithText (text, false, false, nullptr));
        return f;
    }

    juce::File withBytes (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        auto f = file (name);
        EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
        return f;
    }

    juce::File fifo (const juce::String& name) const
    {
        auto f = file (name);
        EXPECT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
        return f;
    }

    juce::File folder;
};

juce::PropertiesFile::Options optionsFor (juce::PropertiesFile::StorageFormat format)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zerval";
    options.storageFormat = format;
    return options;
}

/** JUCE's compressed binary form around any contents. */
juce::MemoryBlock compressedSettings (const juce::MemoryBlock& contents)
{
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);
    {
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.write (contents.getData(), contents.getSize());
    }
    return out.getMemoryBlock();
}

juce::String nestedXml (int depth)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>");

    for (int i = 0; i < depth; ++i)
        text << "<a>";

    for (int i = 0; i < depth; ++i)
        text << "</a>";

    return text + "</PROPERTIES>\n";
}

using Clock = std::chrono::steady_clock;
} // namespace

using SettingsFile = Scratch;

TEST_F (SettingsFile, FilesTheFrameworkWritesAreRead)
{
    ZervalAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // As the stand-alone app's settings hold them: an XML value and a state in base64.
    auto device = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    device->setAttribute ("deviceType", "ALSA");
    device->setAttribute ("audioOutputDeviceName",
        juce::String::fromUTF8 ("Carte son int\xc3\xa9gr\xc3\xa9\x65 (hw:1,0)"));

    for (auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsCompressedBinary,
             juce::PropertiesFile::storeAsBinary })
    {
        const auto f = file ("written-" + juce::String ((int) format));
        {
            juce::PropertiesFile written (f, optionsFor (format));
            written.setValue ("audioSetup", device.get());
            written.setValue ("filterState", state.toBase64Encoding());
            written.setValue ("windowX", 100);
        }

        EXPECT_EQ (zerval::settings::checkSettingsFile (f, zerval::settings::maxAppSettingsBytes), "")
            << (int) format;
    }

    EXPECT_EQ (zerval::settings::checkSettingsFile (file ("missing"), 1024), "");
    EXPECT_EQ (zerval::settings::checkSettingsFile (withText ("empty", ""), 1024), "");
}

TEST_F (SettingsFile, FilesThatWouldHurtTheFrameworksReaderAreRefused)
{
    juce::MemoryBlock manyLetters (1 << 20);
    manyLetters.fillWith ('a');
    juce::MemoryBlock tooLarge (70000);
    tooLarge.fillWith (' ');

    struct Case
    {
        juce::File input;
        const char* reason;
    };
    const Case cases[] = {
        { withText ("nested", nestedXml (1000)), "nests elements too deeply" },
        { withText ("entity", "<!DOCTYPE PROPERTIES [<!ENTITY a \"&a;\">]><PROPERTIES a=\"&a;\"/>"),
            "declaration" },
        { fifo ("fifo"), "FIFO" },
        { folder.getChildFile ("sub").createDirectory().wasOk() ? file ("sub") : juce::File(), "folder" },
        { withBytes ("large", tooLarge), "larger than 65536 bytes" },
        { withBytes ("inflates", compressedSettings (manyLetters)),
            "compressed contents are larger than 65536 bytes" },
        { withBytes ("not-utf8", juce::MemoryBlock ("<PROPERTIES a=\"\xff\"/>", 19)), "UTF-8" },
    };

    for (const auto& c : cases)
    {
        const auto start = Clock::now();
        const auto reason =
            zerval::settings::checkSettingsFile (c.input, zerval::settings::maxEditorSettingsBytes);
        EXPECT_TRUE (reason.contains (c.reason)) << c.input.getFileName() << ": " << reason;
        EXPECT_LT (Clock::now() - start, std::chrono::seconds (5)) << c.input.getFileName();
    }
}

TEST_F (SettingsFile, AnUnreadableFileIsKeptAsideUnderAFreeName)
{
    const auto settings = file ("Zerval.settings");
    const auto nested = nestedXml (100);

    for (const char* keptAs : { "Zerval.settings.unreadable", "Zerval.settings.unreadable-2" })
    {
        withText (settings.getFileName(), nested);
        const auto result =
            zerval::settings::setAsideIfUnreadable (settings, zerval::settings::maxAppSettingsBytes);

        EXPECT_TRUE (result.needed());
        EXPECT_TRUE (result.fileUsable());
        EXPECT_EQ (result.keptAs, file (keptAs));
        EXPECT_FALSE (settings.exists());
        EXPECT_EQ (file (keptAs).loadFileAsString(), nested);
        EXPECT_EQ (result.describe (settings),
            "Zerval.settings could not be read (its XML nests elements too deeply). It was kept as "
                + juce::String (keptAs) + " in " + folder.getFullPathName()
                + ", and the default settings are used.");
    }

    // A FIFO is moved without being opened; a good file stays where it is.
    fifo (settings.getFileName());
    EXPECT_EQ (zerval::settings::setAsideIfUnreadable (settings, 1024).keptAs,
        file ("Zerval.settings.unreadable-3"));

    withText (settings.getFileName(), "<PROPERTIES/>");
    EXPECT_FALSE (zerval::settings::setAsideIfUnreadable (settings, 1024).needed());
    EXPECT_TRUE (settings.existsAsFile());
}

using StateFile = Scratch;

TEST_F (StateFile, ASavedStateLoadsAndAnythingElseIsRefusedWithTheReason)
{
    ZervalAudioProcessor saver;
    setParam (saver, "band8id", 2.5f);
    setParam (saver, "dtype", 2.0f);
    juce::MemoryBlock saved;
    saver.getStateInformation (saved);
    const auto good = withBytes ("good.state", saved);

    ZervalAudioProcessor loader;
    ASSERT_TRUE (zerval::state::loadStateFile (good, loader.getStateStore()).wasOk());
    EXPECT_FLOAT_EQ (getParam (loader, "band8id"), 2.5f);
    EXPECT_FLOAT_EQ (getParam (loader, "dtype"), 2.0f);

    auto withMasterNan =
        juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    withMasterNan = withMasterNan.replace ("value=\"2.5\"", "value=\"nan\"");
    ASSERT_TRUE (withMasterNan.contains ("\"nan\""));

    juce::MemoryBlock tooLarge (zerval::state::maxStateBytes + 1);
    tooLarge.fillWith (' ');

    struct Case
    {
        juce::File input;
        const char* reason;
    };
    const Case cases[] = {
        { fifo ("fifo.state"), "FIFO" },
        { withBytes ("large.state", tooLarge), "larger than 1 MiB" },
        { withBytes ("nan.state", zerval::test::blobWithText (withMasterNan)), "nan" },
        { withText ("empty.state", ""), "empty" },
        { file ("missing.state"), "does not exist" },
    };

    for (const auto& c : cases)
    {
        const auto before = stateOf (loader);
        const auto start = Clock::now();
        const auto result = zerval::state::loadStateFile (c.input, loader.getStateStore());
        EXPECT_TRUE (result.failed()) << c.input.getFileName();
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason))
            << c.input.getFileName() << ": " << result.getErrorMessage();
        EXPECT_LT (Clock::now() - start, std::chrono::seconds (5)) << c.input.getFileName();
        EXPECT_EQ (stateOf (loader), before) << c.input.getFileName();
    }
}
