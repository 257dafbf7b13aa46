/*
 * Feeds splitVst3State hand-built states and checks where it ends the plug-in's own bytes and
 * which bypass it reports. A state is the plug-in's blob, optionally followed by a private part
 * that holds a serialised tree. The helpers build it in layers: bypassTree makes the tree, written
 * serialises it, and stateWith wraps it. One test covers the accepted forms, the other changes one
 * thing at a time and expects a refusal.
 */
#include "vst3/Vst3StateParts.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using zerval::vst3::splitVst3State;

// The text has 17 characters; the length of 18 takes in its terminating zero.
const juce::MemoryBlock blob ("VC2!....<PARAMS/>", 18);

/** The plug-in's blob, eight zero bytes, a private part, its size (or `declared`) and the text. */
juce::MemoryBlock stateWith (const juce::MemoryBlock& privatePart, std::optional<juce::uint64> declared = {})
{
    // The size counts only the private part, not the eight zero bytes before it. It sits just
    // ahead of the closing text, so a reader finds it by working back from the end.
    juce::MemoryOutputStream out;
    out << blob;
    out.writeInt64 (0);
    out << privatePart;
    out.writeInt64 ((juce::int64) declared.value_or (privatePart.getSize()));
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

/** The framework's own serialisation of a tree. */
juce::MemoryBlock written (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree bypassTree (const juce::var& value)
{
    // The value is a var and not a bool, so that the refusal cases can store a number, a text or a
    // list under the same name.
    return juce::ValueTree ("JUCEPrivateData").setProperty ("Bypass", value, nullptr);
}
} // namespace

TEST (Vst3StateParts, TakesTheFormsTheWrapperWritesAndTheirBypass)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        std::size_t pluginBytes;
        std::optional<bool> bypass;
    };
    // An absent or empty private part gives no bypass at all, whereas a tree that lacks the
    // property counts as not bypassed. Either way pluginBytes ends with the blob, before the zero
    // bytes.
    const Case cases[] = {
        { "no private part", blob, blob.getSize(), {} },
        { "an empty private part", stateWith ({}), blob.getSize(), {} },
        { "bypassed", stateWith (written (bypassTree (true))), blob.getSize(), true },
        { "not bypassed", stateWith (written (bypassTree (false))), blob.getSize(), false },
        { "a tree without the bypass", stateWith (written (juce::ValueTree ("JUCEPrivateData"))),
            blob.getSize(), false },
    };

    for (const auto& c : cases)
    {
        const auto parts = splitVst3State (c.state.getData(), c.state.getSize());
        // The checks below dereference parts, so a refusal has to end the test here.
        ASSERT_TRUE (parts.has_value()) << c.what;
        EXPECT_EQ (parts->pluginBytes, c.pluginBytes) << c.what;
        EXPECT_EQ (parts->bypass, c.bypass) << c.what;
    }
}

TEST (Vst3StateParts, RefusesPrivatePartsTheWrapperNeverWrites)
{
    const auto good = written (bypassTree (true));
    auto longer = good;
    longer.append ("x", 1);

    juce::ValueTree withChild ("JUCEPrivateData");
    withChild.appendChild (juce::ValueTree ("Child"), nullptr);

    juce::MemoryBlock hugeChildCount;
    {
        juce::MemoryOutputStream out (hugeChildCount, false);
        // Written by hand in the order a ValueTree is stored: its type, the number of properties,
        // then the number of children. No children follow, so a reader that believed the count
        // would loop about two billion times.
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0x7fffffff);
    }

    auto gapNotZero = stateWith (good);
    // The first byte after the blob is the first of the eight zero bytes.
    static_cast<char*> (gapNotZero.getData())[blob.getSize()] = 1;

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
    };
    // The wrong sizes sit right at the limits. Blob, zero bytes and tree are all that precedes the
    // size, so one more than their sum cannot fit. One more than the tree would start it on the
    // last zero byte, and one less would start it a byte late.
    const Case cases[] = {
        { "a size far beyond the state", stateWith (good, 0xffffffff00001000ull) },
        { "a size one byte beyond the state", stateWith (good, blob.getSize() + 8 + good.getSize() + 1) },
        { "a size reaching into the zero bytes", stateWith (good, good.getSize() + 1) },
        { "a size smaller than the tree", stateWith (good, good.getSize() - 1) },
        { "zero bytes that are not zero", gapNotZero },
        { "only the size and the text",
            []
            {
                // Just 23 bytes: a size of 0 and the 15 letters of the text. The size matches an
                // empty private part, but the eight zero bytes that belong before it are not
                // there.
                juce::MemoryOutputStream out;
                out.writeInt64 (0);
                out << "JUCEPrivateData";
                return out.getMemoryBlock();
            }() },
        { "a tree followed by more bytes", stateWith (longer) },
        { "a tree cut short", stateWith (juce::MemoryBlock (good.getData(), good.getSize() - 1)) },
        { "a tree with a child", stateWith (written (withChild)) },
        { "a tree claiming 2^31 - 1 children", stateWith (hugeChildCount) },
        { "a tree of another name",
            stateWith (written (juce::ValueTree ("Other").setProperty ("Bypass", true, nullptr))) },
        { "a bypass that is a number", stateWith (written (bypassTree (1))) },
        { "a bypass that is text", stateWith (written (bypassTree ("1"))) },
        { "a bypass that is a list", stateWith (written (bypassTree (juce::Array<juce::var> { true }))) },
        { "another property",
            stateWith (written (juce::ValueTree ("JUCEPrivateData").setProperty ("Other", true, nullptr))) },
        { "two properties", stateWith (written (bypassTree (true).setProperty ("Other", true, nullptr))) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (splitVst3State (c.state.getData(), c.state.getSize()).has_value()) << c.what;
}
