/*
 * Checks the text form of a state, which is a decimal size, a dot and base64 characters, for what
 * is refused and for what decodes to the same bytes. The check returns a reason, empty when the
 * text is acceptable, and the decoder has to agree with it: refused text gives false and an empty
 * block, and text from the encoder gives back its block.
 */
#include "helpers/EngineFixture.h"
#include "state/Lv2StateText.h"
#include "state/StateBlobCheck.h"

#include <gtest/gtest.h>

#include <string>

TEST (Lv2StateText, RefusesEveryStringButTheOneThisBuildWrites)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };
    // At 6 bits a character, 12 bytes need 16 characters and 3 bytes need 4. Length is counted in
    // bytes: one A and a two-byte letter make 3, which does not match, while two and the letter
    // make 4 and fail on the alphabet instead. Eight digits are too many even when their value is
    // 1.
    const Case cases[] = {
        { "-1.AAAA", "size and a '.'" },
        { "99999999999999999999.AAAA", "size is too large" },
        { "4294967295.AAAA", "size is too large" },
        { "00000001.AAAA", "size is too large" },
        { "1048577.AAAA", "not that of a state" },
        { "0.", "not that of a state" },
        { ".AAAA", "size and a '.'" },
        { "AAAA", "size and a '.'" },
        { "", "size and a '.'" },
        { "12", "size and a '.'" },
        { "12.AAAA", "does not match" },
        { "3.AAA!", "outside its alphabet" },
        { "3.AA/A", "outside its alphabet" },
        { "3.A\xc3\xa9", "does not match" },
        { "3.AA\xc3\xa9", "outside its alphabet" },
        { " 3.AAAA", "size and a '.'" },
    };

    for (const auto& c : cases)
    {
        const auto reason = zerval::state::checkLv2StateText (c.text.data(), c.text.size());
        EXPECT_TRUE (reason.contains (c.reason)) << c.text << ": " << reason;

        // Starts with one byte, so a size of 0 afterwards shows that a failed decoding empties the
        // block.
        juce::MemoryBlock data ("x", 1);
        EXPECT_FALSE (zerval::state::decodeLv2StateText (c.text.data(), c.text.size(), data)) << c.text;
        EXPECT_EQ (data.getSize(), 0u) << c.text;
    }

    EXPECT_TRUE (zerval::state::checkLv2StateText (nullptr, 0).isNotEmpty());
}

TEST (Lv2StateText, DecodesStatesAsTheWrapperWritesThemByteForByte)
{
    ZervalAudioProcessor processor;
    zerval::test::setParam (processor, "band8id", 3.5f);
    const auto blob = zerval::test::stateOf (processor);

    // The wrapper stores the text with its terminating zero; a host may hand it back either way.
    const auto text = blob.toBase64Encoding();
    const std::string withZero (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    const std::string withoutZero (text.toRawUTF8(), text.getNumBytesAsUTF8());

    for (const auto& stored : { withZero, withoutZero })
    {
        EXPECT_EQ (zerval::state::checkLv2StateText (stored.data(), stored.size()), "");
        juce::MemoryBlock decoded;
        ASSERT_TRUE (zerval::state::decodeLv2StateText (stored.data(), stored.size(), decoded));
        EXPECT_EQ (decoded, blob);
    }

    // Every size from 1 byte up: the length the encoding takes is exactly what is accepted.
    for (size_t size : { (size_t) 1, (size_t) 2, (size_t) 3, (size_t) 4, (size_t) 5, (size_t) 1000,
             (size_t) zerval::state::maxStateBytes })
    {
        // The number of characters is size times 8 divided by 6, rounded up: 1, 2 and 3 bytes take
        // 2, 3 and 4 characters, and 1000 bytes take 1334.
        juce::MemoryBlock block (size, true);
        const auto encoded = block.toBase64Encoding();
        juce::MemoryBlock decoded;
        EXPECT_TRUE (
            zerval::state::decodeLv2StateText (encoded.toRawUTF8(), encoded.getNumBytesAsUTF8(), decoded))
            << size;
        EXPECT_EQ (decoded, block) << size;
    }
}
