/*
 * Checks the code that stands between files on disk and the framework's readers: the settings
 * check, the moving aside of unreadable settings, the test for a writable place, and the loading
 * and saving of state files. Small builders produce the XML, binary and compressed settings forms
 * from the same pairs, so one set of values can be tried in all three. Each fixture test works in
 * its own scratch folder. Checks report through a string that is empty when there is no objection,
 * and refusals of costly input are timed as well.
 */
#include "helpers/EngineFixture.h"
#include "presets/FileSizeLimit.h"
#include "settings/SettingsFileCheck.h"
#include "settings/SettingsWritable.h"
#include "state/StateBlobCheck.h"
#include "state/StateFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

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
        // createTempFile only picks a name that is not in use and creates nothing, so the folder
        // has to be made in the next step. If that fails, the ASSERT keeps the test body from
        // running.
        folder = juce::File::createTempFile ("zerval-settings-" + juce::String (getpid()));
        ASSERT_TRUE (folder.createDirectory());
    }

    // Runs after a failed assertion too, so nothing a test has made in the folder outlives it.
    void TearDown() override { folder.deleteRecursively(); }

    // Only forms the path and does not touch the disk, so it also serves for files that have to be
    // missing.
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // The two false arguments and the null line ending keep the text as given: plain UTF-8, no
    // byte order mark, and line ends unchanged.
    juce::File withText (const juce::String& name, const juce::String& text) const
    {
        auto f = file (name);
        EXPECT_TRUE (f.replaceWithText (text, false, false, nullptr));
        return f;
    }

    // For contents that text cannot carry, such as zero bytes or bytes that are not UTF-8.
    juce::File withBytes (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        auto f = file (name);
        EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
        return f;
    }

    // A file that cannot be read gives an empty block, so a comparison with a real state then
    // fails instead of passing unnoticed.
    static juce::MemoryBlock contentsOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    // Opening a FIFO to read normally waits until something opens it to write, which no test here
    // does. Code that opened one would therefore hang, not fail. The name must be free, because
    // mkfifo does not replace an existing file.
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
        // The inner scope matters: the compressor writes the last of its data when it is
        // destroyed, so the block must be taken from out after that. The 4 magic bytes before it
        // stay uncompressed.
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.write (contents.getData(), contents.getSize());
    }
    return out.getMemoryBlock();
}

/** JUCE's binary form (uncompressed, or compressed with the "CPRP" magic) around pairs of raw
    strings, so that a test can put any bytes in a key or value. */
juce::MemoryBlock binarySettings (const std::vector<std::pair<std::string, std::string>>& pairs,
    bool compressed, int count = -1)
{
    juce::MemoryOutputStream contents;
    // With the default of -1 the true number of pairs is written; any count from 0 up is written
    // as given, so a test can announce more pairs than follow. One pair of "a" and "1" makes 8
    // bytes: 4 for the count, then each string with its closing zero.
    contents.writeInt (count >= 0 ? count : (int) pairs.size());

    for (const auto& [key, value] : pairs)
    {
        contents.write (key.data(), key.size());
        contents.writeByte (0);
        contents.write (value.data(), value.size());
        contents.writeByte (0);
    }

    if (compressed)
        return compressedSettings (contents.getMemoryBlock());

    juce::MemoryOutputStream out;
    out.write ("PROP", 4);
    out << contents.getMemoryBlock();
    return out.getMemoryBlock();
}

// Goes through the raw text once, so the '&' of a replacement is not escaped again: a<b becomes
// a&lt;b. Single quotes stay as they are because xmlSettings puts values in double quotes, and
// bytes outside ASCII pass unchanged.
std::string escaped (const std::string& raw)
{
    std::string text;

    for (const char c : raw)
    {
        switch (c)
        {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            case '"': text += "&quot;"; break;
            default: text += c; break;
        }
    }

    return text;
}

/** The XML form around pairs of keys and values, each value in the "val" attribute. */
juce::MemoryBlock xmlSettings (const std::vector<std::pair<std::string, std::string>>& pairs)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (const auto& [key, value] : pairs)
    {
        const auto element = "  <VALUE name=\"" + escaped (key) + "\" val=\"" + escaped (value) + "\"/>\n";
        // Written as raw bytes, without a detour through juce::String, so the file holds just what
        // the pairs hold apart from the escaping.
        out.write (element.data(), element.size());
    }

    out << "</PROPERTIES>\n";
    return out.getMemoryBlock();
}

std::string repeated (const std::string& text, size_t times)
{
    std::string all;
    // Reserving the full length first avoids repeated growth, which counts when a million pieces
    // are joined.
    all.reserve (text.size() * times);

    for (size_t i = 0; i < times; ++i)
        all += text;

    return all;
}

// Takes 7 bytes per level, 3 to open and 4 to close, so 20000 levels make a value of only 140000
// bytes: deep, but not large.
std::string nestedElements (int depth)
{
    std::string text;

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return text;
}

/** An audio set-up as the device manager stores it, with an input channel mask of the given
    number of characters. */
std::string deviceSetup (size_t maskCharacters)
{
    // Everything but the mask is fixed and ordinary, so its length decides: 64 characters are
    // accepted further down and 800000 are refused.
    return "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\" audioInputDeviceName=\"default\" "
           "audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"512\" audioDeviceInChans=\""
           + std::string (maskCharacters, '1') + "\"/>";
}

// The root counts as a level too, so a depth of 100 puts the innermost element on level 101.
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

// Lets the framework itself write the same three values in each of its storage formats, so the
// check is held against real output and not only against the builders above.
TEST_F (SettingsFile, FilesTheFrameworkWritesAreRead)
{
    ZervalAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // As the stand-alone app's settings hold them: an XML value and a state in base64.
    auto device = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    device->setAttribute ("deviceType", "ALSA");
    // The last letter is written as \x65 because a hex escape takes in all the hex digits that
    // follow it: a plain e after \xa9 would be read as part of that escape.
    device->setAttribute ("audioOutputDeviceName",
        juce::String::fromUTF8 ("Carte son int\xc3\xa9gr\xc3\xa9\x65 (hw:1,0)"));

    for (auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsCompressedBinary,
             juce::PropertiesFile::storeAsBinary })
    {
        const auto f = file ("written-" + juce::String ((int) format));
        {
            // PropertiesFile saves pending changes when it is destroyed, so the file is complete
            // only once this scope has ended, and the check must come after it.
            juce::PropertiesFile written (f, optionsFor (format));
            written.setValue ("audioSetup", device.get());
            written.setValue ("filterState", state.toBase64Encoding());
            written.setValue ("windowX", 100);
        }

        EXPECT_EQ (zerval::settings::checkSettingsFile (f, zerval::settings::maxAppSettingsBytes), "")
            << (int) format;
    }

    // A file that is missing and one that is empty both count as acceptable: there is nothing in
    // them to read.
    EXPECT_EQ (zerval::settings::checkSettingsFile (file ("missing"), 1024), "");
    EXPECT_EQ (zerval::settings::checkSettingsFile (withText ("empty", ""), 1024), "");
}

TEST_F (SettingsFile, FilesThatWouldHurtTheFrameworksReaderAreRefused)
{
    // A mebibyte of one letter compresses to a tiny fraction of 65536 bytes, so the file itself is
    // within the limit and only its inflated contents are over it.
    juce::MemoryBlock manyLetters (1 << 20);
    manyLetters.fillWith ('a');
    juce::MemoryBlock tooLarge (70000);
    tooLarge.fillWith (' ');

    struct Case
    {
        juce::File input;
        const char* reason;
    };
    // The byte counts 19 and 26 are given by hand: in the last case, a length found by looking for
    // the closing zero would stop after the 12 characters of the first tag. The folder "sub" is
    // made while the table is built; if that fails, an empty File takes its place and the case
    // fails.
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
        // Written on one line, as the framework writes a value, an element after text breaks a
        // long list of attributes with a line end that single-line text does not have: a null
        // pointer, read.
        { withText ("element-after-text",
              "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>text<MIDIINPUT name=\""
                  + juce::String::repeatedString ("x", 70)
                  + "\" identifier=\"hw:1\"/></DEVICESETUP></VALUE></PROPERTIES>"),
            "an element after text" },
        // The parser stops at a zero byte: the whole file no longer parses, but its first tag,
        // spelt in other cases, still reaches the framework, which asserts on it.
        { withBytes ("zero-byte", juce::MemoryBlock ("<PROPERTIEs>\0</PROPERTIEs>", 26)), "zero byte" },
    };

    for (const auto& c : cases)
    {
        const auto start = Clock::now();
        const auto reason =
            zerval::settings::checkSettingsFile (c.input, zerval::settings::maxEditorSettingsBytes);
        // The reason is looked for as a part of the message, so two expected texts that share
        // words still have to differ: the inflated case names the compressed contents, the plain
        // one just the size.
        EXPECT_TRUE (reason.contains (c.reason)) << c.input.getFileName() << ": " << reason;
        // A refusal has to come before the costly work, not after it. Five seconds is a generous
        // bound that a slow machine keeps but a reader caught in the input does not.
        EXPECT_LT (Clock::now() - start, std::chrono::seconds (5)) << c.input.getFileName();
    }
}

TEST_F (SettingsFile, ValuesTheFrameworkWouldChokeOnAreRefusedInEveryForm)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    Pairs manyValues;

    for (int i = 0; i < 60000; ++i)
        manyValues.push_back ({ "key" + std::to_string (i), "1" });

    // The framework's save parses every value that looks like XML.
    Pairs elementValues;

    // Each value holds 601 elements, well under 4096, but the eight together hold 4808. The
    // refusal therefore depends on counting across all values.
    for (int i = 0; i < 8; ++i)
        elementValues.push_back ({ "setup" + std::to_string (i), "<a>" + repeated ("<b/>", 600) + "</a>" });

    // Each set of values goes into the XML, binary and compressed binary forms.
    struct Case
    {
        // Also becomes part of the file names below, so it must not contain a slash, which would
        // point into a subfolder.
        const char* what;
        Pairs values;
        const char* reason;
        const char* reasonInXml = nullptr; // when the XML form is refused for another reason first
    };
    // Where a limit is tested, the rest of the value is kept correct: 1048577 bytes take 1398103
    // characters, so that text is as long as its size demands and only the size is wrong. Likewise
    // 3.A*AA has the 4 characters that 3 bytes need, and 400.AAAA has 4 where 534 are needed.
    const Case cases[] = {
        // The device manager parses the audio set-up again, recursively. In the XML form, the
        // value's 40 000 references would already take the parser long.
        { "nested audio set-up", { { "audioSetup", nestedElements (20000) } }, "nests elements too deeply",
            "too many references" },
        { "audio set-up that is not XML", { { "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"" } },
            "audioSetup" },
        { "audio set-up with a declaration",
            { { "audioSetup", "<!DOCTYPE a [<!ENTITY b \"&b;\">]><a c=\"&b;\"/>" } }, "declaration" },
        // The framework asserts on its tags in other cases.
        { "audio set-up tag in lower case", { { "audioSetup", "<devicesetup deviceType=\"ALSA\"/>" } },
            "DEVICESETUP in other cases" },
        { "MIDI input tag in mixed case",
            { { "audioSetup", "<DEVICESETUP><MidiInput identifier=\"hw:1\"/></DEVICESETUP>" } },
            "MIDIINPUT in other cases" },
        // The device manager's set-up is written back on one line (see above).
        { "audio set-up with an element after text",
            { { "audioSetup", "<DEVICESETUP><![CDATA[text]]><MIDIINPUT name=\"" + std::string (70, 'x')
                                  + "\" identifier=\"hw:1\"/></DEVICESETUP>" } },
            "an element after text" },
        // The base64 decoder allocates the size it is given before it reads a character.
        { "negative state size", { { "filterState", "-1.AAAA" } }, "filterState" },
        { "state size beyond any number", { { "filterState", "99999999999999999999.AAAA" } }, "filterState" },
        { "state size of 2 GiB", { { "filterState", "2147483647.AAAA" } }, "filterState" },
        { "state larger than a state can be", { { "filterState", "1048577." + std::string (1398103, 'A') } },
            "filterState" },
        { "state shorter than its size", { { "filterState", "400.AAAA" } }, "filterState" },
        { "state with foreign characters", { { "filterState", "3.A*AA" } }, "filterState" },
        { "state size with a sign", { { "filterState", "+3.AAAA" } }, "filterState" },
        // The save and load dialogs start from it, through a constructor that asserts on a path
        // that is not absolute.
        { "relative state file path", { { "lastStateFile", "states/mine.state" } }, "absolute path" },
        { "state file path of a backslash", { { "lastStateFile", "\\mine.state" } }, "absolute path" },
        // The property set looks every key up in a list, and the channel masks are read bit by bit.
        // As XML, the file is refused before it is parsed, for its elements.
        { "60 000 values", manyValues, "more than 256 values", "more than 4096 XML elements" },
        { "800 000-character channel mask", { { "audioSetup", deviceSetup (800000) } }, "longer than" },
        { "800 000-character plain value", { { "windowX", std::string (800000, '7') } }, "longer than" },
        // Every element is parsed, copied and written again, by the device manager and by the
        // framework's save.
        { "audio set-up of 5 000 elements",
            { { "audioSetup", "<DEVICESETUP>" + repeated ("<MIDIINPUT/>", 5000) + "</DEVICESETUP>" } },
            "more than 4096 XML elements", "too many references" },
        { "values of 600 elements each", elementValues, "more than 4096 XML elements" },
    };

    // Writes the bytes to a file, checks it against the app's size limit, and expects the reason
    // within five seconds. It captures this to reach the scratch folder. A name used twice is no
    // trouble, as the second file replaces the first.
    auto refusedQuickly =
        [this] (const juce::String& name, const juce::MemoryBlock& bytes, const char* reason)
    {
        const auto start = Clock::now();
        const auto got = zerval::settings::checkSettingsFile (withBytes (name, bytes),
            zerval::settings::maxAppSettingsBytes);
        EXPECT_TRUE (got.contains (reason)) << name << ": " << got;
        EXPECT_LT (Clock::now() - start, std::chrono::seconds (5)) << name;
    };

    for (const auto& c : cases)
    {
        // Escaping changes what the XML form contains: every angle bracket in a value turns into a
        // reference. That is why some values meet the limit on references here before the one they
        // were made for.
        refusedQuickly (juce::String (c.what) + " (XML)", xmlSettings (c.values),
            c.reasonInXml != nullptr ? c.reasonInXml : c.reason);
        // Both binary forms carry the value unescaped and hold the same contents, so a single
        // reason serves for the two.
        refusedQuickly (juce::String (c.what) + " (binary)", binarySettings (c.values, false), c.reason);
        refusedQuickly (juce::String (c.what) + " (compressed)", binarySettings (c.values, true), c.reason);
    }

    // Only the XML form is tried, since the binary forms store no tag names for the root and the
    // values.
    for (const auto* text : { "<properties><VALUE name=\"windowX\" val=\"1\"/></properties>",
             "<PROPERTIES><Value name=\"windowX\" val=\"1\"/></PROPERTIES>" })
        refusedQuickly ("tags in other cases (XML)", juce::MemoryBlock (text, std::strlen (text)),
            "in other cases");

    // The framework's parser copies an attribute's value so far for every reference in it.
    std::string references;

    // A million references of 4 bytes make 4 million bytes. If each one copies the value so far,
    // half a million characters on average, the parser would move some 500 thousand million
    // characters for one attribute.
    for (int i = 0; i < 1000000; ++i)
        references += "&lt;";

    const auto referencesFile =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"text\" val=\"" + references
        + "\"/></PROPERTIES>\n";
    // Elements of no value of the framework's are parsed all the same.
    const auto elementsFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                              + repeated ("<a/>", 1000000)
                              + "<VALUE name=\"windowX\" val=\"1\"/></PROPERTIES>\n";
    // The expected reason is the number of elements and not the file's size, so this also shows
    // that 4 million bytes are within the app's limit and that elements outside the values are
    // counted.
    refusedQuickly ("a million elements beside the values (XML)",
        juce::MemoryBlock (elementsFile.data(), elementsFile.size()), "more than 4096 XML elements");

    refusedQuickly ("4 MiB of references (XML)",
        juce::MemoryBlock (referencesFile.data(), referencesFile.size()), "too many references");
    // The references sit in a value that is itself XML, so they are counted after inflating the
    // file and taking the value out. Compressing keeps the file small.
    refusedQuickly ("4 MiB of references in a value (binary)",
        binarySettings ({ { "audioSetup", "<a b=\"" + references + "\"/>" } }, true), "too many references");

    // The binary forms hold raw bytes: the framework asserts on text that is not UTF-8, and on an
    // empty name.
    const Case binaryCases[] = {
        { "value not UTF-8", { { "lastStateFile", "/home/\xff\xfe.state" } }, "not UTF-8" },
        { "name not UTF-8", { { "window\xc3", "1" } }, "not UTF-8" },
        { "truncated sequence", { { "audioSetup", "<DEVICESETUP deviceType=\"\xe2\x82\"/>" } }, "not UTF-8" },
        { "empty name", { { "", "1" } }, "empty name" },
    };

    // These skip the XML form. In the name that ends in \xc3, the next byte is the zero that
    // closes the string, so a sequence has to be complete within its own string.
    for (const auto& c : binaryCases)
    {
        refusedQuickly (juce::String (c.what) + " (binary)", binarySettings (c.values, false), c.reason);
        refusedQuickly (juce::String (c.what) + " (compressed)", binarySettings (c.values, true), c.reason);
    }

    // A compressed stream that breaks off: the framework reads it 2048 bytes at a time and sees
    // the first 2048 of the 3984 bytes decoded before the error. They end just after a value,
    // so it reads one more name, empty, and asserts on it.
    juce::MemoryOutputStream pairs;
    // Announces far more pairs than the 249 that follow, so a reader that trusts the count goes on
    // looking after the data ends.
    pairs.writeInt (1000);
    // The literal is split because \01 would be one octal escape. The 12 bytes are 9 for the key,
    // a zero, the 1, and the literal's own closing zero.
    pairs.write ("k00000001\0"
                 "1",
        12);

    for (int i = 0; i < 248; ++i)
    {
        // Each key is padded to 13 bytes, which with the 3 bytes below makes 16 a pair. The count
        // and first pair are also 16 bytes together, so 2048 bytes end just after pair 127 of this
        // loop: 16 + 127 * 16.
        const auto key = juce::String ("k") + juce::String (i).paddedLeft ('0', 12);
        pairs.write (key.toRawUTF8(), 13);
        pairs.write ("\0"
                     "1",
            3);
    }

    // Guards the sum 16 + 248 * 16. If a key or value changed its length, the cut at 2048 bytes
    // would no longer fall between two pairs and the case would test something else.
    ASSERT_EQ (pairs.getDataSize(), 3984u);
    juce::MemoryOutputStream brokenOff;
    brokenOff.write ("CPRP", 4);
    // A zlib header, one stored block of the pairs, then a block of a type that does not exist.
    for (const int byte : { 0x78, 0x01, 0x00 })
        brokenOff.writeByte ((char) byte);

    // A stored block gives its length and then the same number with all bits inverted, here hex
    // 0f90 and f06f. If the two did not match, decoding would stop before any of the pairs came
    // out.
    brokenOff.writeShort ((short) pairs.getDataSize());
    brokenOff.writeShort ((short) ~pairs.getDataSize());
    brokenOff << pairs.getMemoryBlock();
    // In binary this byte ends in 111: the lowest bit marks the last block and the next two give
    // type 3, which deflate reserves as an error.
    brokenOff.writeByte (0x07);
    // Expecting the empty name, and not a general complaint about the stream, holds the check to
    // seeing the same 2048 bytes as the framework.
    refusedQuickly ("compressed stream that breaks off", brokenOff.getMemoryBlock(), "empty name");
}

TEST_F (SettingsFile, ValuesAsTheFrameworksWrapperWritesThemAreRead)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    ZervalAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Exactly the largest size allowed, so the limit itself has to be accepted; the table above
    // refuses one byte more.
    juce::MemoryBlock largestState (zerval::state::maxStateBytes);
    largestState.fillWith (0x5a);

    // An ordinary state, an empty one and the largest one. The empty block is stored as "0.",
    // which is accepted as a setting here although checkLv2StateText refuses that same text.
    for (const auto& stored : { state, juce::MemoryBlock(), largestState })
    {
        const auto filterState = stored.toBase64Encoding().toStdString();
        // The path holds each character that the XML form has to escape, and letters of two bytes,
        // so a fault in escaping or decoding would show in it. The negative window position is
        // ordinary too.
        const Pairs values = {
            { "audioSetup", deviceSetup (64) },
            { "shouldMuteInput", "0" },
            { "windowX", "-120" },
            { "windowY", "40" },
            { "lastStateFile", "/home/user/Documents/Zerval <warm> & \"bright\" \xc3\xa9t\xc3\xa9.state" },
            { "filterState", filterState },
            { "text", "plain words, not XML" },
        };

        // Goes into the file names, so the three rounds do not overwrite one another's files.
        const auto size = juce::String ((int) stored.getSize());
        const auto xml = withBytes ("by-hand.xml-" + size, xmlSettings (values));
        const auto binary = withBytes ("by-hand.binary-" + size, binarySettings (values, false));
        const auto compressed = withBytes ("by-hand.compressed-" + size, binarySettings (values, true));

        // A count larger than what follows: the framework reads what is there.
        const auto shortCount = withBytes ("short-count-" + size, binarySettings (values, true, 1000000));

        for (const auto& f : { xml, binary, compressed, shortCount })
        {
            EXPECT_EQ (zerval::settings::checkSettingsFile (f, zerval::settings::maxAppSettingsBytes), "")
                << f.getFileName();

            // What the check passed, the framework reads as written.
            juce::PropertiesFile read (f, optionsFor (juce::PropertiesFile::storeAsXML));
            // An equal number of values shows that the reader neither dropped one nor made up an
            // extra one, which matters most for the file whose count is too large.
            EXPECT_EQ (read.getAllProperties().size(), (int) values.size()) << f.getFileName();
            EXPECT_EQ (read.getValue ("filterState"), juce::String (filterState)) << f.getFileName();
            // getXmlValue parses the stored text and gives null when that fails, so this proves
            // the set-up is still usable XML.
            EXPECT_NE (read.getXmlValue ("audioSetup"), nullptr) << f.getFileName();
        }
    }
}

// Runs the same failure twice on one settings path and expects two separate kept files, so an
// earlier one is not overwritten by a later one.
TEST_F (SettingsFile, AnUnreadableFileIsKeptAsideUnderAFreeName)
{
    const auto settings = file ("Zerval.settings");
    const auto nested = nestedXml (100);

    for (const char* keptAs : { "Zerval.settings.unreadable", "Zerval.settings.unreadable-2" })
    {
        // Has to be written again in each round, because the round before moved the file away.
        withText (settings.getFileName(), nested);
        const auto result =
            zerval::settings::setAsideIfUnreadable (settings, zerval::settings::maxAppSettingsBytes);

        EXPECT_TRUE (result.needed());
        EXPECT_TRUE (result.fileUsable());
        EXPECT_EQ (result.keptAs, file (keptAs));
        // Together with the comparison of contents below, this shows a move: the old path is free
        // for new settings, and the text is whole under the new name.
        EXPECT_FALSE (settings.exists());
        EXPECT_EQ (file (keptAs).loadFileAsString(), nested);
        EXPECT_EQ (result.describe (settings),
            "Zerval.settings could not be read (its XML nests elements too deeply). It was kept as "
                + juce::String (keptAs) + " in " + folder.getFullPathName()
                + ", and the default settings are used.");
    }

    // A FIFO is moved without being opened; a good file stays where it is.
    fifo (settings.getFileName());
    // The numbering goes on from the two files kept above. The limit of 1024 plays no part, since
    // a FIFO is refused for what it is.
    EXPECT_EQ (zerval::settings::setAsideIfUnreadable (settings, 1024).keptAs,
        file ("Zerval.settings.unreadable-3"));

    // Possible only because the FIFO has been moved: the name is free again for a regular file.
    withText (settings.getFileName(), "<PROPERTIES/>");
    EXPECT_FALSE (zerval::settings::setAsideIfUnreadable (settings, 1024).needed());
    EXPECT_TRUE (settings.existsAsFile());
}

TEST_F (SettingsFile, WhereTheFrameworkCannotWriteIsFoundBeforeAnythingIsLost)
{
    // Open to the other user below, but for the folder without write permission.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    // Mode 0555 lets anyone list and enter the folder but create nothing in it.
    const auto readOnly = file ("read-only");
    ASSERT_TRUE (readOnly.createDirectory().wasOk());
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);
    withText ("config-file", "not a folder");
    // createDirectory makes the missing parent as well, so a folder now stands at the very path
    // where the settings file would go.
    ASSERT_TRUE (file ("settings-folder").getChildFile ("Zerval.settings").createDirectory().wasOk());

    const struct
    {
        const char* what;
        juce::File settings;
        const char* reason;
    } cases[] = {
        { "a folder that takes files", file ("Zerval.settings"), "" },
        { "a folder yet to be made", file ("new").getChildFile ("Zerval.settings"), "" },
        { "a folder without write permission", readOnly.getChildFile ("Zerval.settings"),
            "no file can be created in" },
        { "a file where the folder should be", file ("config-file").getChildFile ("Zerval.settings"),
            "cannot be created" },
        { "a folder in the settings file's place", file ("settings-folder").getChildFile ("Zerval.settings"),
            "is a folder" },
    };

    for (const auto& c : cases)
    {
        // As a user without special rights, whom a folder's permissions bind (the tests may run as
        // root).
        const auto reason = zerval::test::runWithFileSizeLimit (RLIM_INFINITY,
            [&]
            {
                // The group has to change before the user, because a process that has given up
                // root may no longer change its group. If either call fails, the text returned is
                // not empty and matches no expected reason, so the case fails instead of passing
                // with root's rights.
                if (::geteuid() == 0 && (::setgid (65534) != 0 || ::setuid (65534) != 0))
                    return std::string ("<no other user>");

                return zerval::settings::checkSettingsWritable (c.settings).toStdString();
            });

        // Needed beside the search below: an empty expected text is found in any string, so a case
        // that should pass would also accept a refusal.
        EXPECT_EQ (reason.empty(), juce::String (c.reason).isEmpty()) << c.what << ": " << reason;
        EXPECT_NE (reason.find (c.reason), std::string::npos) << c.what << ": " << reason;
    }

    EXPECT_EQ (file ("Zerval.settings").exists(), false) << "the check leaves no file behind";
    // Looks for hidden files, which a listing by eye would miss, in the scratch folder itself but
    // not in the folders below it.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0755);
}

using StateFile = Scratch;

// A good file has to load first, so that the later refusals are tested on a processor with known
// settings, and each must leave those as they were.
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

    // Undoes the blob layout to get at the text: 8 bytes of header are skipped and the closing
    // zero dropped, so a blob of 1000 bytes has 991 bytes of text.
    auto withMasterNan =
        juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    withMasterNan = withMasterNan.replace ("value=\"2.5\"", "value=\"nan\"");
    // The replacement depends on the value being written as 2.5. If it were spelt another way,
    // nothing would be replaced and the nan case would hold a good state; this stops the test
    // there.
    ASSERT_TRUE (withMasterNan.contains ("\"nan\""));

    juce::MemoryBlock tooLarge (zerval::state::maxStateBytes + 1);
    tooLarge.fillWith (' ');

    struct Case
    {
        juce::File input;
        const char* reason;
    };
    // Unlike the settings check, which accepts an empty or missing file, loading a state refuses
    // both, since there is nothing to load.
    const Case cases[] = {
        { fifo ("fifo.state"), "FIFO" },
        { withBytes ("large.state", tooLarge), "larger than 1 MiB" },
        { withBytes ("nan.state", zerval::test::blobWithText (withMasterNan)), "nan" },
        { withText ("empty.state", ""), "empty" },
        { file ("missing.state"), "does not exist" },
    };

    for (const auto& c : cases)
    {
        // Taken anew for each file, so a change made by one case is reported once and not again by
        // the cases after it.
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

TEST_F (StateFile, TheSaveDialogStartsInAnExistingFolderAndNeverWritesOverAFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Repeats the rule the dialog is expected to follow: the documents folder if it exists,
    // otherwise the home folder. The test then holds on machines without a documents folder.
    const auto startFolder = documents.isDirectory() ? documents : home;
    const auto saved = withText ("saved.state", "x");

    // A last file is offered again when its folder exists, even if the file does not. A folder is
    // kept as the place but gets the default name, and a path whose folder is gone falls back to
    // the start folder.
    const struct
    {
        const char* what;
        juce::File last;
        juce::File starts;
    } starts[] = {
        { "no state saved yet", juce::File(), startFolder.getChildFile ("Zerval.state") },
        { "the last state file", saved, saved },
        { "a last file yet to be written", file ("new.state"), file ("new.state") },
        { "a folder", folder, file ("Zerval.state") },
        { "a file in a folder that is gone", file ("gone").getChildFile ("x.state"),
            startFolder.getChildFile ("Zerval.state") },
        // The framework's default, even when the folder does not exist: never offered as a name.
        { "the documents folder", documents, startFolder.getChildFile ("Zerval.state") },
    };

    for (const auto& c : starts)
        EXPECT_EQ (zerval::state::initialStateFile (c.last).getFullPathName(), c.starts.getFullPathName())
            << c.what;

    // An existing file is a valid target, as saving replaces it. The documents folder is refused
    // whether it exists or not, but for different reasons, so the expected text is chosen at run
    // time.
    const struct
    {
        const char* what;
        juce::File target;
        const char* reason;
    } targets[] = {
        { "a new file", file ("new.state"), "" },
        { "an existing file", saved, "" },
        { "an existing folder", folder, "is a folder" },
        { "the home folder", home, "is a folder" },
        { "the documents folder", documents,
            documents.isDirectory() ? "is a folder" : "is the documents folder" },
        { "nothing", juce::File(), "no file" },
    };

    for (const auto& c : targets)
    {
        const auto reason = zerval::state::checkStateFileTarget (c.target);
        // Any text contains the empty one, so the next line alone would let a refusal of a good
        // target pass.
        EXPECT_EQ (reason.isEmpty(), juce::String (c.reason).isEmpty()) << c.what << ": " << reason;
        EXPECT_TRUE (reason.contains (c.reason)) << c.what << ": " << reason;
    }
}

TEST_F (StateFile, ASaveThatDoesNotFitOnTheDiskKeepsTheEarlierFileAndSaysWhy)
{
    ZervalAudioProcessor processor;
    // The two states differ in band8id, so the contents of the target show which save it came
    // from.
    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    setParam (processor, "band8id", -5.0f);
    processor.getStateInformation (second);

    const auto target = file ("mine.state");
    ASSERT_TRUE (zerval::state::saveStateFile (target, first).wasOk());
    ASSERT_EQ (contentsOf (target), first);

    // The limits make writing fail at once, after one byte, half way and at the very last byte, so
    // a save that is almost complete is covered as well.
    for (const rlim_t limit :
        { (rlim_t) 0, (rlim_t) 1, (rlim_t) second.getSize() / 2, (rlim_t) second.getSize() - 1 })
    {
        const auto reported = zerval::test::runWithFileSizeLimit (limit,
            [&]
            {
                const auto saved = zerval::state::saveStateFile (target, second);
                // The outcome leaves the limited run as a string, with "saved" standing for
                // success, so an unexpected success shows up in the comparison below.
                return saved.wasOk() ? std::string ("saved") : saved.getErrorMessage().toStdString();
            });

        EXPECT_EQ (reported, "file too large") << limit;
        // The earlier file has to survive whole, so the target may not be emptied or overwritten
        // before the new contents are complete.
        EXPECT_EQ (contentsOf (target), first) << limit;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0)
            << "no temporary file is left behind";
    }

    // The same save without a limit succeeds, which shows that the failures above came from the
    // limit and not from the path or the data.
    ASSERT_TRUE (zerval::state::saveStateFile (target, second).wasOk());
    EXPECT_EQ (contentsOf (target), second);

    // A folder is never replaced, even an empty one.
    const auto emptyFolder = file ("Documents");
    ASSERT_TRUE (emptyFolder.createDirectory().wasOk());
    // The folder is empty on purpose: replacing it would lose no files, so only an explicit rule
    // keeps it.
    const auto refused = zerval::state::saveStateFile (emptyFolder, second);
    EXPECT_TRUE (refused.getErrorMessage().contains ("is a folder")) << refused.getErrorMessage();
    EXPECT_TRUE (emptyFolder.isDirectory());
}

// Runs the settings check over a folder of stored files whose names carry the expected result:
// those that begin with "app." or "editor." must pass and the others must be refused. A new file
// in the folder is therefore tested without a change here, provided its name fits.
TEST (SettingsFuzzSeeds, TheFrameworksFormsPassAndTheFilesThatOnceGotPastTheCheckAreRefused)
{
    const auto seeds = juce::File (ZERVAL_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/settings");
    int checked = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (seeds, false, "*", juce::File::findFiles))
    {
        const auto f = entry.getFile();
        const bool written = f.getFileName().startsWith ("app.") || f.getFileName().startsWith ("editor.");
        const auto reason = zerval::settings::checkSettingsFile (f, zerval::settings::maxAppSettingsBytes);
        // Works in both directions: a refused file of the framework's and an accepted one of the
        // others each fail, with the file's name in the message.
        EXPECT_EQ (reason.isEmpty(), written) << f.getFileName() << ": " << reason;
        ++checked;
    }

    // Without this, a wrong path or an empty folder would run the loop no times and the test would
    // pass without checking anything.
    EXPECT_GE (checked, 13);
}
