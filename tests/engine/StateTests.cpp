/*
 * Checks the saved plug-in state as bytes and as behaviour: one test takes a blob apart field by
 * field, the others feed blobs to fresh processors and compare what they then hold. A blob is a
 * four-byte magic, a four-byte little-endian text length, the XML text and a zero byte. Parameters
 * and the preset name travel together in that XML, so a comparison of two blobs covers both.
 */
#include "helpers/EngineFixture.h"

#include <gtest/gtest.h>

using zerval::test::blobWithText;
using zerval::test::getParam;
using zerval::test::setParam;
using zerval::test::stateOf;

namespace
{

// Gives the same number on any host byte order. It does no bounds check, so four bytes must exist
// from `offset` on.
juce::uint32 readLE32 (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}
} // namespace

TEST (StateBlob, HasMagicLengthSingleLineXmlAndTrailingZero)
{
    ZervalAudioProcessor processor;
    const auto blob = stateOf (processor);
    // Stops the test here on a short blob, because the reads below index the header and the last
    // byte.
    ASSERT_GT (blob.getSize(), 9u);

    EXPECT_EQ (juce::String (static_cast<const char*> (blob.getData()), 4), "VC2!");
    EXPECT_EQ (readLE32 (blob, 0), 0x21324356u);
    // Eight header bytes and the final zero are not counted: a blob of 109 bytes stores 100.
    EXPECT_EQ (readLE32 (blob, 4), blob.getSize() - 9);
    EXPECT_EQ (blob[blob.getSize() - 1], 0);

    const juce::String xml (juce::CharPointer_UTF8 (static_cast<const char*> (blob.getData()) + 8));
    EXPECT_TRUE (xml.startsWith ("<PARAMS")) << xml;
    EXPECT_FALSE (xml.containsChar ('\n'));
    EXPECT_FALSE (xml.contains ("<?xml"));

    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getNumChildElements(), 24);
    auto* lowPass = parsed->getChildByAttribute ("id", "band1id");
    ASSERT_NE (lowPass, nullptr);
    EXPECT_EQ (lowPass->getStringAttribute ("value"), "22000.0"); // own units, not normalised
}

TEST (StateBlob, RoundTripRestoresEveryParameterAndThePresetName)
{
    ZervalAudioProcessor source;
    const std::pair<const char*, float> changes[] = { { "band1id", 1234.5f }, { "band15d", 7000.0f },
        { "band8id", -3.5f }, { "band10id", -20.0f }, { "band11id", 1.25f }, { "button3id", 0.0f },
        { "button5id", 0.0f }, { "dtype", 2.0f } };

    for (auto& [id, value] : changes)
        setParam (source, id, value);

    source.getValueTreeState().state.setProperty ("presetName", "Warm Bus", nullptr);

    ZervalAudioProcessor restored;
    const auto blob = stateOf (source);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    // Goes through all parameters, not just the changed ones, so a restore that disturbs an
    // untouched one fails too.
    for (auto* param : source.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (param);
        const auto id = p->getParameterID();
        EXPECT_FLOAT_EQ (getParam (restored, id.toRawUTF8()), getParam (source, id.toRawUTF8())) << id;
    }

    EXPECT_EQ (restored.getValueTreeState().state.getProperty ("presetName").toString(), "Warm Bus");
}

TEST (StateBlob, RestoringABlobWithoutPresetNameRemovesTheName)
{
    ZervalAudioProcessor unnamed;
    const auto blob = stateOf (unnamed);

    ZervalAudioProcessor processor;
    processor.getValueTreeState().state.setProperty ("presetName", "Vocal", nullptr);
    // The name set above must go: restoring replaces the state and does not merge into it.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FALSE (processor.getValueTreeState().state.hasProperty ("presetName"));
}

TEST (StateBlob, RejectedBlobsChangeNothing)
{
    ZervalAudioProcessor donor;
    // Differs from the 0.0 of a new processor, so a blob wrongly accepted shows in the last check
    // below.
    setParam (donor, "band8id", 9.0f);
    const auto good = stateOf (donor);

    auto withByte = [&good] (size_t offset, char value)
    {
        auto copy = good;
        copy[offset] = value;
        return copy;
    };
    auto truncated = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    // Clears the lowest length byte; the loop clears the other three, leaving a length of 0 in
    // front of intact text.
    auto zeroLength = withByte (4, 0);
    for (size_t i = 5; i < 8; ++i)
        zeroLength[i] = 0;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", truncated (8) },
        { "wrong magic", withByte (0, 'X') },
        { "zero length", zeroLength },
        { "unparsable text", blobWithText ("<PARAMS <PARAM id=\"band8id\" value=") },
        { "another root tag", blobWithText ("<OTHER><PARAM id=\"band8id\" value=\"9.0\"/></OTHER>") },
    };

    for (auto& [what, blob] : cases)
    {
        // A new processor for each case keeps one blob's effect from hiding or causing another's
        // failure.
        ZervalAudioProcessor processor;
        processor.getValueTreeState().state.setProperty ("presetName", "Keep", nullptr);
        const auto before = stateOf (processor);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (stateOf (processor), before) << what;
        EXPECT_EQ (getParam (processor, "band8id"), 0.0f) << what;
    }
}

TEST (StateBlob, ReadsBlobsWithAnXmlDeclarationToo)
{
    ZervalAudioProcessor donor;
    setParam (donor, "band9id", -4.0f);
    const auto xml = donor.getValueTreeState().copyState().createXml();

    juce::MemoryBlock withHeader;
    // JUCE's own writer puts an XML declaration before the root tag, which the plug-in's own blobs
    // lack.
    juce::AudioProcessor::copyXmlToBinary (*xml, withHeader);

    ZervalAudioProcessor processor;
    processor.setStateInformation (withHeader.getData(), (int) withHeader.getSize());
    EXPECT_FLOAT_EQ (getParam (processor, "band9id"), -4.0f);
}
