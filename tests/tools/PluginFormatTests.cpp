#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
juce::String bundleFile (const char* name)
{
    return juce::File (ZERVAL_LV2_BUNDLE).getChildFile (name).loadFileAsString();
}

/** The statements about one subject: from its first line to the blank line after it. */
juce::String statementsAbout (const juce::String& ttl, const juce::String& subjectLine)
{
    const int start = ttl.indexOf (subjectLine + "\n");

    if (start < 0)
        return {};

    const int end = ttl.indexOf (start, "\n\n");
    return ttl.substring (start, end < 0 ? ttl.length() : end);
}

/** Each "lv2:port [ ... ]" entry of the plug-in. */
juce::StringArray ports (const juce::String& dsp)
{
    juce::StringArray result;
    const auto list = dsp.fromFirstOccurrenceOf ("\tlv2:port [", false, false);
    result.addTokens (list, "]", "\"");
    result.removeEmptyStrings();
    return result;
}
} // namespace

TEST (PluginFormats, Lv2ManifestNamesTheProjectUri)
{
    const juce::File bundle (ZERVAL_LV2_BUNDLE);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    ASSERT_TRUE (manifest.isNotEmpty()) << bundle.getFullPathName();
    EXPECT_TRUE (manifest.contains ("<https://quorlax.example/plugins/zerval>")) << manifest;
    EXPECT_FALSE (manifest.contains ("file:")) << manifest;

    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (dsp.contains ("Zerval"));
    EXPECT_TRUE (dsp.contains ("Quorlax"));
}

TEST (PluginFormats, Lv2DescribesAnEqualiserWithAMailAddressAndNoNamelessPreset)
{
    const auto manifest = bundleFile ("manifest.ttl");
    const auto dsp = bundleFile ("dsp.ttl");
    const auto plugin = statementsAbout (dsp, "<https://quorlax.example/plugins/zerval>");
    ASSERT_TRUE (plugin.isNotEmpty()) << dsp;

    EXPECT_TRUE (plugin.contains ("\ta lv2:Plugin , lv2:EQPlugin ;")) << plugin;
    EXPECT_TRUE (plugin.contains ("foaf:mbox <mailto:zerval@quorlax.example> ;")) << plugin;
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\"")) << manifest;
    EXPECT_FALSE (manifest.contains ("pset:Preset")) << manifest;
}

// Optional audio ports made LV2 hosts start the plug-in with nothing connected.
TEST (PluginFormats, Lv2AudioPortsAreTwoInTwoOutAndRequired)
{
    int inputs = 0, outputs = 0;

    for (auto& port : ports (bundleFile ("dsp.ttl")))
    {
        if (! port.contains ("lv2:AudioPort"))
            continue;

        inputs += port.contains ("lv2:InputPort") ? 1 : 0;
        outputs += port.contains ("lv2:OutputPort") ? 1 : 0;
        EXPECT_FALSE (port.contains ("lv2:connectionOptional")) << port;
    }

    EXPECT_EQ (inputs, 2);
    EXPECT_EQ (outputs, 2);
}

TEST (PluginFormats, Lv2SwitchesAreToggledAndTheModeIsAMenuInItsOwnUnits)
{
    const auto dsp = bundleFile ("dsp.ttl");

    for (auto* id : { "button1id", "button2id", "button3id", "button4id", "button5id", "button6id",
             "button7id", "button8id" })
    {
        const auto statements = statementsAbout (dsp, juce::String ("plug:") + id);
        EXPECT_TRUE (statements.contains ("lv2:toggled")) << statements;
        EXPECT_TRUE (statements.contains ("rdfs:label \"On\"")) << statements;
    }

    const auto mode = statementsAbout (dsp, "plug:dtype");
    EXPECT_TRUE (mode.contains ("lv2:enumeration")) << mode;
    EXPECT_FALSE (mode.contains ("lv2:toggled")) << mode;

    const std::pair<const char*, const char*> points[] = { { "Classic", "0" }, { "Digital", "1" },
        { "Console", "2" } };

    for (auto& [label, value] : points)
        EXPECT_TRUE (
            mode.contains (juce::String ("rdfs:label \"") + label + "\" ;\n\t\trdf:value " + value + " ;"))
            << label << "\n"
            << mode;

    const auto lowPass = statementsAbout (dsp, "plug:band1id");
    EXPECT_FALSE (lowPass.contains ("lv2:scalePoint")) << lowPass;
}
