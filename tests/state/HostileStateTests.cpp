/*
 * Feeds damaged, unusual and ordinary state blobs to the processor's state store and checks that a
 * refusal gives the expected reason and changes nothing, while an acceptable blob sets the
 * expected values. Text or raw bytes are first wrapped in the blob layout, then restored into a
 * processor made for that one blob, so no case leans on an earlier one. The refusal tables compare
 * a snapshot taken before the restore with the state after it. Where a blob also goes through
 * setStateInformation, which returns nothing, that comparison is the only evidence.
 */
#include "helpers/EngineFixture.h"
#include "state/StateBlobCheck.h"

#include <gtest/gtest.h>

using zerval::test::blobWithText;
using zerval::test::getParam;
using zerval::test::setParam;
using zerval::test::stateOf;

namespace
{

// Puts the bytes into a blob unchanged: a 4-byte number, the 4-byte length, the bytes and one zero
// byte, so 10 bytes of text become a 19-byte blob. Taking a std::string lets a test pass bytes
// that are not valid UTF-8, which a juce::String is not meant to hold.
juce::MemoryBlock blobOfBytes (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length leaves out the zero byte written after the text.
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Opens all the elements before closing any, so depth is both the number of elements and the level
// of the innermost one. A depth of 3 writes three opening tags, then three closing ones; 0 gives
// an empty string.
juce::String nested (int depth)
{
    juce::String text;

    for (int i = 0; i < depth; ++i)
        text << "<PARAMS>";

    for (int i = 0; i < depth; ++i)
        text << "</PARAMS>";

    return text;
}

/** A state as the processor writes it, with one parameter's value text replaced. */
juce::MemoryBlock stateWithValue (const char* id, const juce::String& valueText)
{
    // A separate donor supplies a complete state, so the blob differs from an ordinary one in a
    // single value and the processor under test is not involved.
    ZervalAudioProcessor donor;
    auto xml = donor.getValueTreeState().copyState().createXml();
    // The id must be one that the donor's state holds: getChildByAttribute gives null for an
    // unknown one, and the result is used at once.
    xml->getChildByAttribute ("id", id)->setAttribute ("value", valueText);
    juce::MemoryBlock blob;
    zerval::state::StateStore::writeBlob (*xml, blob);
    return blob;
}

/** A processor with a few settings and a name, so that any change shows. */
struct Marked
{
    Marked()
    {
        setParam (processor, "band8id", 2.5f);
        setParam (processor, "dtype", 2.0f);
        // The name is a property of the tree itself and not a parameter, so a restore that
        // replaced only the root's attributes would show too.
        processor.getValueTreeState().state.setProperty ("presetName", "Keep", nullptr);
        // Taken last: a snapshot from before the edits would differ from the state even when a
        // restore had changed nothing.
        before = stateOf (processor);
    }

    ZervalAudioProcessor processor;
    juce::MemoryBlock before;
};
} // namespace

TEST (HostileState, BlobsThatCouldHurtTheParserAreRefusedBeforeParsing)
{
    const std::string invalidUtf8 = "<PARAMS presetName=\"\xff\xfe\"/>";
    juce::MemoryBlock oversized = blobWithText ("<PARAMS/>");
    // Only the total size is wrong here: the header still gives the 9 characters of the text, and
    // the added bytes are zeros.
    oversized.setSize (zerval::state::maxStateBytes + 1, true);

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        // Looked for as a part of the message, so a case fixes which rule refuses the blob but not
        // the full wording.
        const char* reason;
    };
    // The limit on nesting lies between 16 levels, which a later test loads, and the 17 refused
    // here. In the quoted case the depth is 2 + 16 = 18; a count that took the quoted characters
    // for the end of an empty element would miss the two outer levels, reach 16 and let it
    // through. The decimal reference 55296 is hex D800, the first surrogate.
    const Case cases[] = {
        { "self-referring entity",
            blobWithText ("<!DOCTYPE PARAMS [<!ENTITY a \"&a;\">]><PARAMS presetName=\"&a;\"/>"),
            "declaration" },
        { "entity expansion",
            blobWithText ("<!DOCTYPE P [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                          "<PARAMS presetName=\"&b;&b;&b;\"/>"),
            "declaration" },
        { "external file",
            blobWithText ("<!DOCTYPE PARAMS SYSTEM \"/etc/passwd\"><PARAMS presetName=\"&x;\"/>"),
            "declaration" },
        { "declaration after a comment", blobWithText ("<!-- hello --><!ENTITY x \"y\"><PARAMS/>"),
            "declaration" },
        { "20000 nested elements", blobWithText (nested (20000)), "too deeply" },
        { "17 nested elements", blobWithText (nested (17)), "too deeply" },
        { "nesting hidden behind a quoted />",
            blobWithText ("<PARAMS a=\"/>\"><PARAMS a='/>'>" + nested (16) + "</PARAMS></PARAMS>"),
            "too deeply" },
        { "processing instruction before text in an element", blobWithText ("<PARAMS><?pi?>text</PARAMS>"),
            "processing instruction" },
        { "unknown entity", blobWithText ("<PARAMS presetName=\"&nbsp;\"/>"), "unknown entity" },
        { "character reference beyond Unicode", blobWithText ("<PARAMS presetName=\"&#x110000;\"/>"),
            "character reference" },
        { "surrogate character reference", blobWithText ("<PARAMS presetName=\"&#55296;\"/>"),
            "character reference" },
        { "NUL character reference", blobWithText ("<PARAMS presetName=\"&#0;\"/>"), "character reference" },
        { "text that is not UTF-8", blobOfBytes (invalidUtf8), "UTF-8" },
        { "more than 1 MiB", oversized, "1 MiB" },
        { "no element", blobWithText ("   "), "no XML element" },
        { "tag name starting with a digit", blobWithText ("<PARAMS><1PARAM/></PARAMS>"), "well-formed" },
        { "attribute name starting with a dot", blobWithText ("<PARAMS .a=\"1\"/>"), "well-formed" },
        { "attribute without quotes", blobWithText ("<PARAMS presetName=Warm/>"), "well-formed" },
        { "unclosed root", blobWithText ("<PARAMS><PARAM id=\"band8id\" value=\"3\"/>"), "well-formed" },
        { "a value under another tag",
            blobWithText ("<PARAMS><pArAm id=\"band10id\" value=\"nan\"/></PARAMS>"),
            "band10id value \"nan\" is not a number" },
        { "root tag in other letters", blobWithText ("<params/>"), "no Zerval state" },
        { "a repeated attribute",
            blobWithText ("<PARAMS><PARAM id=\"band2id\" value=\"500\" value=\"nan\"/></PARAMS>"),
            "repeats an attribute" },
        { "binary attribute", blobWithText ("<PARAMS><PARAM id=\"band1id\" base64:value=\"AAAA\"/></PARAMS>"),
            "binary" },
        { "another root", blobWithText ("<OTHER><PARAM id=\"band8id\" value=\"3\"/></OTHER>"),
            "no Zerval state" },
    };

    for (const auto& c : cases)
    {
        Marked marked;
        const auto result = marked.processor.getStateStore().restore (c.blob.getData(), c.blob.getSize());
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason))
            << c.what << ": " << result.getErrorMessage();
        // Compares the whole serialised state, so a restore that changed one value before it
        // failed would show, although it did report the failure.
        EXPECT_EQ (stateOf (marked.processor), marked.before) << c.what;

        // The host's path, which has no way to report: the same refusal.
        marked.processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (stateOf (marked.processor), marked.before) << c.what;
    }
}

// The framework's decoder reads overlong and five-byte UTF-8 forms as other characters, some of
// them markup: an overlong '&' hides an entity reference from the text check, and the parser then
// jumps to the next ';' and reads whatever follows as attributes (the state fuzzer found one
// that made it build an attribute named "va/").
TEST (HostileState, Utf8ThatDecodesToMarkupIsRefusedBeforeParsing)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The bytes c0 a6 carry the bits 00000 100110, hex 26, which is '&' in two bytes where one is
    // enough. In the same way e0 80 a2 is hex 22, the quote, and f0 80 80 af is hex 2f, the slash.
    // The bytes ed a0 80 give D800, f4 90 80 80 give 110000, and e2 82 lacks its third byte.
    const Case cases[] = {
        { "overlong '&' before an attribute-like run",
            "<PARAMS><P>\xc0\xa6x<PARAM id=\"&amp;band2id\" va/>lue=\"1\"/></P></PARAMS>" },
        { "overlong '<' (two bytes)",
            "<PARAMS presetName=\"a\">\xc0\xbcPARAM id=\"band8id\" value=\"3\"/></PARAMS>" },
        { "overlong '\"' (three bytes)", "<PARAMS presetName=\"a\xe0\x80\xa2 b=\"1\"/>" },
        { "overlong '/' (four bytes)", "<PARAMS presetName=\"a\xf0\x80\x80\xaf\"/>" },
        { "five-byte form", "<PARAMS presetName=\"\xf8\x88\x80\x80\xbc\"/>" },
        { "encoded surrogate", "<PARAMS presetName=\"\xed\xa0\x80\"/>" },
        { "beyond U+10FFFF", "<PARAMS presetName=\"\xf4\x90\x80\x80\"/>" },
        { "cut short at the end", "<PARAMS presetName=\"a\"/>\xe2\x82" },
    };

    for (const auto& c : cases)
    {
        // The text check is called on its own first, so a refusal that came only from a later step
        // of restore would not pass for it.
        EXPECT_TRUE (zerval::state::checkXmlText (c.text.data(), c.text.size()).contains ("UTF-8")) << c.what;

        Marked marked;
        const auto blob = blobOfBytes (c.text);
        const auto result = marked.processor.getStateStore().restore (blob.getData(), blob.getSize());
        EXPECT_TRUE (result.getErrorMessage().contains ("UTF-8"))
            << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (stateOf (marked.processor), marked.before) << c.what;
    }

    // Shortest forms of every length still load.
    const std::string good = "<PARAMS presetName=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9a\"/>";
    EXPECT_EQ (zerval::state::checkXmlText (good.data(), good.size()), "");
    ZervalAudioProcessor processor;
    const auto blob = blobOfBytes (good);
    EXPECT_TRUE (processor.getStateStore().restore (blob.getData(), blob.getSize()).wasOk());
}

TEST (HostileState, WellFormedVariationsOfAStateStillLoad)
{
    // Each of these has to end as the name Warm and -4 in band8id. The reference 97 is the letter
    // a. A number may have spaces around it or an exponent. The id band99id with abc, and a nan on
    // an element without an id, do not refuse the state, whereas the pArAm case above shows a
    // known id being checked under another tag.
    const juce::String cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS presetName=\"Warm\"><PARAM id=\"band8id\" value=\"-4\"/></PARAMS>",
        "<!-- saved by hand --><PARAMS presetName='Warm'>\n  <PARAM id='band8id' value=' -4.0 '/>\n</PARAMS>",
        "<PARAMS presetName=\"W&#97;rm\"><![CDATA[<<>>]]><PARAM id=\"band8id\" value=\"-4e0\"></PARAM></PARAMS>",
        "<PARAMS presetName=\"Warm\"><PARAM id=\"band8id\" value=\"-4\"/><PARAM id=\"band99id\" value=\"abc\"/>"
        "<OTHER value=\"nan\"/></PARAMS>trailing text the reader ignores",
        "<PARAMS presetName=\"Warm\"><PARAM id=\"band8id\" value=\"-4\"/>" + nested (15)
            + "</PARAMS>", // 16 deep
    };

    for (const auto& text : cases)
    {
        ZervalAudioProcessor processor;
        const auto blob = blobWithText (text);
        const auto result = processor.getStateStore().restore (blob.getData(), blob.getSize());
        EXPECT_TRUE (result.wasOk()) << text << ": " << result.getErrorMessage();
        EXPECT_EQ (getParam (processor, "band8id"), -4.0f) << text;
        EXPECT_EQ (processor.getValueTreeState().state.getProperty ("presetName").toString(), "Warm") << text;
    }
}

// The rule for stored values: a state or preset holding a value that is not a number in the
// parameter's range (a whole number for switches and the mode) is refused as a whole and says
// which value is wrong. A parameter without a value keeps its default.
TEST (HostileState, InvalidStoredValuesRefuseTheWholeState)
{
    struct Case
    {
        const char* id;
        const char* value;
        const char* reason;
    };
    // The whole text has to be the number: 12k and 1,5 are refused although they begin with
    // digits. For button1id, 0.5 lies between 0 and 1 but is not whole; for dtype, 3 is whole but
    // above 2.
    const Case cases[] = {
        { "band10id", "nan", "is not a number" },
        { "band11id", "NaN", "is not a number" },
        { "band1id", "", "is not a number" },
        { "band1id", "abc", "is not a number" },
        { "band1id", "inf", "is not a number" },
        { "band1id", "12k", "is not a number" },
        { "band1id", "1,5", "is not a number" },
        { "band1id", "0x10", "is not a number" },
        { "band8id", "+-3", "is not a number" },
        { "band1id", "100", "is out of range (650 to 22000)" },
        { "band10id", "1e9", "is out of range (-72 to 12)" },
        { "band11id", "-2.5", "is out of range (-2 to 2)" },
        { "button1id", "0.5", "is not a whole number from 0 to 1" },
        { "dtype", "3", "is out of range (0 to 2)" },
        { "dtype", "-1", "is out of range (0 to 2)" },
    };

    for (const auto& c : cases)
    {
        Marked marked;
        const auto blob = stateWithValue (c.id, c.value);
        const auto result = marked.processor.getStateStore().restore (blob.getData(), blob.getSize());
        // The full message is compared here, for example: band1id value "12k" is not a number.
        // Making the id a juce::String first is what lets + join the C strings after it.
        const auto expected = juce::String (c.id) + " value \"" + c.value + "\" " + c.reason;
        EXPECT_EQ (result.getErrorMessage(), expected);
        EXPECT_EQ (stateOf (marked.processor), marked.before) << expected;

        marked.processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (stateOf (marked.processor), marked.before) << expected;
    }
}

TEST (HostileState, AStandAloneStateWithMasterNanLeavesTheAppAudible)
{
    // The stand-alone wrapper restores its saved "filterState" through setStateInformation.
    auto processor = zerval::test::makeProcessor (44100.0, 512);
    const auto blob = stateWithValue ("band10id", "nan");
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    const auto input = zerval::test::sine (1000.0, 44100.0, 8192, 2, 0.25f);
    const auto output = zerval::test::render (*processor, input, 512);
    EXPECT_TRUE (zerval::test::allFinite (output));
    // Only samples 4096 to 8191 are measured, so the start of the rendering has no part in the
    // result. The bound of 0.1 lies below the input's 0.25, which leaves room for a change in
    // level but not for silence.
    EXPECT_GT (output.getMagnitude (0, 4096, 4096), 0.1f);
}

TEST (HostileState, MissingValuesKeepTheirDefaultsAndGoodValuesAreExact)
{
    ZervalAudioProcessor processor;
    // Moved to 5 first: otherwise the 0 expected below could be there merely because the restore
    // had skipped a parameter without a value.
    setParam (processor, "band9id", 5.0f);
    const auto blob = blobWithText ("<PARAMS><PARAM id=\"band8id\" value=\"+3.25\"/><PARAM id=\"band9id\"/>"
                                    "<PARAM id=\"button1id\" value=\"0.0\"/></PARAMS>");
    ASSERT_TRUE (processor.getStateStore().restore (blob.getData(), blob.getSize()).wasOk());

    // A leading plus sign is accepted, and 3.25 has an exact float form, so the comparison needs
    // no tolerance.
    EXPECT_EQ (getParam (processor, "band8id"), 3.25f);
    EXPECT_EQ (getParam (processor, "band9id"), 0.0f); // no value: the default
    EXPECT_EQ (getParam (processor, "button1id"), 0.0f);
    EXPECT_EQ (getParam (processor, "band1id"), 22000.0f); // no child: the default
}
