#include "HostTest.h"

using namespace zerval::host;

namespace
{
class State
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};

const Settings stored { { "band1id", 8000.0f }, { "band15d", 4000.0f }, { "band8id", -3.5f },
    { "band10id", -6.0f }, { "band11id", 1.25f }, { "button3id", 0.0f }, { "button5id", 0.0f },
    { "dtype", 2.0f } };
} // namespace

TEST_P (State, RoundTripKeepsEveryValueAndTheBytes)
{
    tableCell ("state: round trip through the host", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    restoreState (*plugin, GetParam(), stateBlob (stored));
    const auto saved = savedState (*plugin, GetParam());
    const auto values = valuesInBlob (saved);
    ASSERT_EQ (values.size(), 24u);

    for (auto& s : stored)
        EXPECT_NEAR (values.at (s.id), s.value, 1.0e-4f * std::max (1.0f, std::abs (s.value))) << s.id;

    // The host shows the restored values once the plug-in has run.
    plugin->prepareToPlay (48000.0, 512);
    process (*plugin, testSignal (512, 48000.0), { 512 });
    EXPECT_EQ (parameterNamed (*plugin, "Distortion Type")->getCurrentValueAsText(), "Console");
    EXPECT_EQ (parameterNamed (*plugin, "EQ")->getCurrentValueAsText(), "Off");

    std::unique_ptr<juce::AudioPluginInstance> second;
    std::swap (second, plugin);
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    restoreState (*plugin, GetParam(), saved);
    EXPECT_EQ (savedState (*plugin, GetParam()), saved);
    second->releaseResources();
}

// A host that activates the plug-in first and restores a quiet state afterwards must hear the
// quiet state from the first sample, not a fade down from unity.
TEST_P (State, RestoreAfterActivationStartsQuiet)
{
    tableCell ("state: restore after activation at -40 dB, no loud start", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    constexpr double rate = 48000.0;
    plugin->prepareToPlay (rate, 512);
    restoreState (*plugin, GetParam(), stateBlob ({ { "band10id", -40.0f } }));

    const int length = (int) (0.5 * rate);
    const auto output =
        process (*plugin, sine (1000.0, rate, length, 1.0f), planBlocks (Pattern::fixed, length).sizes);

    const float first10ms = peak (output, 0, (int) (0.01 * rate));
    const float steady = peak (output, length - 4800, 4800);
    tableNote ("first 10 ms peak " + juce::String (first10ms, 4) + ", steady " + juce::String (steady, 4));

    EXPECT_NEAR (steady, 0.01f, 0.0015f);
    EXPECT_LE (first10ms, 1.5f * steady);
}

// A session saved before the LV2 plug-in had control ports holds its values in the state alone;
// the host then leaves the ports at their defaults. The state decides, as it did.
TEST_P (State, AStateWithoutPortValuesStillDecidesTheSound)
{
    tableCell ("state: a session without port values plays its state", GetParam());
    constexpr double rate = 48000.0;
    const auto input = testSignal (8192, rate);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const bool withPortValues : { false, true })
    {
        load (GetParam());
        ASSERT_FALSE (HasFatalFailure());
        plugin->prepareToPlay (rate, 512);
        restoreState (*plugin, GetParam(), stateBlob (stored), withPortValues);
        outputs.push_back (
            process (*plugin, input, planBlocks (Pattern::fixed, input.getNumSamples()).sizes));

        const auto values = valuesInBlob (savedState (*plugin, GetParam()));
        ASSERT_EQ (values.size(), 24u);

        for (auto& s : stored)
            EXPECT_NEAR (values.at (s.id), s.value, 1.0e-4f * std::max (1.0f, std::abs (s.value)))
                << s.id << (withPortValues ? " with" : " without") << " port values";

        plugin->releaseResources();
    }

    float largest = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            largest =
                std::max (largest, std::abs (outputs[0].getSample (ch, i) - outputs[1].getSample (ch, i)));

    EXPECT_LE (largest, 1.0e-6f);
}

TEST_P (State, NoLatency)
{
    tableCell ("latency: 0 samples", GetParam());
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());

    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

// JUCE's LV2 wrapper decoded the state string before the plug-in saw it, and its decoder
// allocates the size the string names: "-1." asked for 2^64 - 1 bytes and aborted the host.
TEST_F (HostTest, Lv2RestoresOnlyStateStringsItCanCheck)
{
    tableCell ("state: hostile LV2 state strings change nothing", Format::lv2);
    load (Format::lv2);
    ASSERT_FALSE (HasFatalFailure());

    restoreState (*plugin, Format::lv2, stateBlob (stored));
    const auto before = savedState (*plugin, Format::lv2);
    const auto good = stateBlob ({ { "band8id", 2.0f } }).toBase64Encoding();

    const char* const hostile[] = {
        "-1.AAAA",
        "99999999999999999999.AAAA",
        "4294967295.AAAA",
        "18446744073709551615.AAAA",
        "1048577.AAAA",
        "0.",
        ".AAAA",
        "AAAA",
        "",
        "12.AAAA",
        "3.AAA!",
        "+5.AAAAAA",
    };

    for (const auto* text : hostile)
    {
        restoreLv2StateString (*plugin, text);
        EXPECT_EQ (savedState (*plugin, Format::lv2), before) << text;
    }

    // The same state with one character too many or too few is refused too; as written, it loads.
    restoreLv2StateString (*plugin, good + "A");
    EXPECT_EQ (savedState (*plugin, Format::lv2), before);
    restoreLv2StateString (*plugin, good.dropLastCharacters (1));
    EXPECT_EQ (savedState (*plugin, Format::lv2), before);

    restoreLv2StateString (*plugin, good);
    EXPECT_NEAR (valuesInBlob (savedState (*plugin, Format::lv2)).at ("band8id"), 2.0f, 1.0e-4f);
}

namespace
{
/** A VST3 state as JUCE's wrapper writes it: the plug-in's blob, eight zero bytes, the wrapper's
    private part, that part's size (or `declaredSize`) and the text "JUCEPrivateData". */
juce::MemoryBlock withPrivatePart (const juce::MemoryBlock& blob, const juce::MemoryBlock& privatePart,
    juce::uint64 declaredSize)
{
    juce::MemoryOutputStream out;
    out.write (blob.getData(), blob.getSize());
    out.writeInt64 (0);
    out.write (privatePart.getData(), privatePart.getSize());
    out.writeInt64 ((juce::int64) declaredSize);
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

juce::MemoryBlock withPrivatePart (const juce::MemoryBlock& blob, const juce::MemoryBlock& privatePart)
{
    return withPrivatePart (blob, privatePart, privatePart.getSize());
}

/** The private part as the wrapper writes it: a tree holding the bypass. */
juce::MemoryBlock bypassTree (bool bypassed)
{
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** Serialised tree bytes written by hand (the name, counts, children), as a hostile file holds them. */
class TreeBytes
{
public:
    TreeBytes& name (const char* text)
    {
        out.writeString (text);
        return *this;
    }

    TreeBytes& count (int n)
    {
        out.writeCompressedInt (n);
        return *this;
    }

    TreeBytes& byte (int b)
    {
        out.writeByte ((char) b);
        return *this;
    }

    /** `levels` trees each holding the next as its only child. */
    TreeBytes& nested (int levels)
    {
        for (int i = 0; i < levels; ++i)
            name ("a").count (0).count (1);

        return name ("a").count (0).count (0);
    }

    juce::MemoryBlock bytes() const { return out.getMemoryBlock(); }

private:
    juce::MemoryOutputStream out;
};
} // namespace

// JUCE's VST3 wrapper read the private part it appends to the state (its bypass, as a tree)
// before the plug-in saw anything: a size running outside the state made it read elsewhere in
// memory, and the tree reader followed whatever counts and nesting the bytes claimed.
TEST_F (HostTest, Vst3RestoresOnlyStatesWhosePrivatePartItCanCheck)
{
    tableCell ("state: hostile VST3 private parts change nothing", Format::vst3);
    load (Format::vst3);
    ASSERT_FALSE (HasFatalFailure());

    restoreState (*plugin, Format::vst3, stateBlob (stored));
    const auto before = savedState (*plugin, Format::vst3);
    const auto good = stateBlob ({ { "band8id", 2.0f } });
    const auto bypassed = bypassTree (true);

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
    };
    const Case cases[] = {
        { "a size far beyond the state", withPrivatePart (good, bypassed, 0xffffffff00001000ull) },
        { "a size one byte beyond the state",
            withPrivatePart (good, bypassed, good.getSize() + bypassed.getSize() + 9) },
        { "a size that ends inside the zero bytes",
            withPrivatePart (good, bypassed, bypassed.getSize() + 4) },
        { "only the size and the text", withPrivatePart ({}, {}, 0xfffffffffffff000ull) },
        { "a tree nested 200000 deep",
            withPrivatePart (good,
                TreeBytes().name ("JUCEPrivateData").count (0).count (1).nested (200000).bytes()) },
        { "a tree claiming 2^31 - 1 children",
            withPrivatePart (good,
                TreeBytes().name ("JUCEPrivateData").count (0).count (0x7fffffff).bytes()) },
        { "a tree claiming 2^31 - 1 properties",
            withPrivatePart (good, TreeBytes().name ("JUCEPrivateData").count (0x7fffffff).bytes()) },
        { "a bypass that is a list of 2^31 - 1 values", withPrivatePart (good, TreeBytes()
                                                                                   .name ("JUCEPrivateData")
                                                                                   .count (1)
                                                                                   .name ("Bypass")
                                                                                   .count (1)
                                                                                   .byte (7)
                                                                                   .count (0x7fffffff)
                                                                                   .bytes()) },
        { "a bypass that is text", withPrivatePart (good, TreeBytes()
                                                              .name ("JUCEPrivateData")
                                                              .count (1)
                                                              .name ("Bypass")
                                                              .count (2)
                                                              .byte (5)
                                                              .byte ('1')
                                                              .count (0)
                                                              .bytes()) },
        { "a tree of another name",
            withPrivatePart (good, TreeBytes().name ("Other").count (0).count (0).bytes()) },
        { "a tree followed by more bytes", withPrivatePart (good,
                                               [&]
                                               {
                                                   auto b = bypassed;
                                                   b.append ("x", 1);
                                                   return b;
                                               }()) },
    };

    for (const auto& c : cases)
    {
        restoreState (*plugin, Format::vst3, c.state);
        EXPECT_EQ (savedState (*plugin, Format::vst3), before) << c.what;
    }

    // As the wrapper writes it, the state loads, its bypass included, and is saved with it; a
    // state without the private part is the plug-in's own blob.
    restoreState (*plugin, Format::vst3, withPrivatePart (good, bypassed));
    const auto saved = savedState (*plugin, Format::vst3);
    const auto tail = withPrivatePart ({}, bypassed);
    EXPECT_NEAR (valuesInBlob (saved).at ("band8id"), 2.0f, 1.0e-4f);
    ASSERT_GE (saved.getSize(), tail.getSize());
    EXPECT_EQ (
        juce::MemoryBlock (static_cast<const char*> (saved.getData()) + saved.getSize() - tail.getSize(),
            tail.getSize()),
        tail);

    restoreState (*plugin, Format::vst3, stateBlob (stored));
    EXPECT_EQ (valuesInBlob (savedState (*plugin, Format::vst3)), valuesInBlob (before));
}

// LV2 has no way to report a tail, so only the VST3 host is asked.
TEST_F (HostTest, Vst3ReportsATail)
{
    tableCell ("tail: longer than 0 s", Format::vst3);
    load (Format::vst3);
    ASSERT_FALSE (HasFatalFailure());

    plugin->prepareToPlay (48000.0, 512);
    const auto tail = plugin->getTailLengthSeconds();
    tableNote (juce::String (tail * 1000.0, 1) + " ms");
    EXPECT_GT (tail, 0.0);
    EXPECT_LT (tail, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Hosting, State, testing::ValuesIn (allFormats), formatTestName);
