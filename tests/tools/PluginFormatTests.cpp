/*
 * Checks the text of a built LV2 bundle, manifest.ttl and dsp.ttl, for what a host reads from it:
 * the plug-in's URI, category and contact, its presets, its audio ports, and the menus, toggles
 * and units of its parameters. The tests load the files from disk again and share no state, so
 * they can run in any order. Small helpers cut out the statements about one subject or one port,
 * and the tests then search that piece for exact strings. No Turtle parser is involved, so tabs,
 * spaces and the order of terms count as well.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// The bundle path has to be absolute for juce::File. A missing file loads as an empty string, so
// the callers' searches for expected text fail.
juce::String bundleFile (const char* name)
{
    return juce::File (ZERVAL_LV2_BUNDLE).getChildFile (name).loadFileAsString();
}

/** The statements about one subject: from its first line to the blank line after it. */
juce::String statementsAbout (const juce::String& ttl, const juce::String& subjectLine)
{
    // The newline makes the subject stand alone at the end of its line, so a mention of the same
    // URI followed by " ;" is passed over.
    const int start = ttl.indexOf (subjectLine + "\n");

    if (start < 0)
        return {};

    // The last subject may have no blank line after it; its statements then run to the end of the
    // text.
    const int end = ttl.indexOf (start, "\n\n");
    return ttl.substring (start, end < 0 ? ttl.length() : end);
}

/** Each "lv2:port [ ... ]" entry of the plug-in. */
juce::StringArray ports (const juce::String& dsp)
{
    juce::StringArray result;
    const auto list = dsp.fromFirstOccurrenceOf ("\tlv2:port [", false, false);
    // Splits at each "]" outside quotes, so a port with inline scale points comes out in several
    // pieces, and whatever follows the port list is included too. Callers must pick out the pieces
    // they want, as the audio port test does.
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
    // A "file:" URI would tie the bundle to a path on one machine.
    EXPECT_FALSE (manifest.contains ("file:")) << manifest;

    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (dsp.contains ("Zerval"));
    EXPECT_TRUE (dsp.contains ("Quorlax"));
}

TEST (PluginFormats, Lv2DescribesAnEqualiserWithAMailAddressAndNamedPresets)
{
    const auto manifest = bundleFile ("manifest.ttl");
    const auto dsp = bundleFile ("dsp.ttl");
    const auto plugin = statementsAbout (dsp, "<https://quorlax.example/plugins/zerval>");
    ASSERT_TRUE (plugin.isNotEmpty()) << dsp;

    EXPECT_TRUE (plugin.contains ("\ta lv2:Plugin , lv2:EQPlugin ;")) << plugin;
    EXPECT_TRUE (plugin.contains ("foaf:mbox <mailto:zerval@quorlax.example> ;")) << plugin;
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\"")) << manifest;

    // "Default" and the factory presets, each with the values of all 24 parameters for the host
    // to show.
    int presets = 0;

    // Restarting at + 1 steps past the current match; indexOf gives -1 after the last one and ends
    // the loop.
    for (int at = manifest.indexOf ("a pset:Preset ;"); at >= 0;
         at = manifest.indexOf (at + 1, "a pset:Preset ;"))
    {
        // A blank line must close each preset. Without one the end is -1, the substring is empty
        // and the count below stays at 0 instead of 24.
        const auto preset = manifest.substring (at, manifest.indexOf (at, "\n\n"));
        int values = 0;

        for (int v = preset.indexOf ("pset:value"); v >= 0; v = preset.indexOf (v + 1, "pset:value"))
            ++values;

        EXPECT_EQ (values, 24) << preset;
        ++presets;
    }

    // "Default" plus ten others; adding or removing a preset changes this number.
    EXPECT_EQ (presets, 11) << manifest;
    EXPECT_TRUE (manifest.contains ("rdfs:label \"Default\" ;")) << manifest;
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

namespace
{
/** The plug-in's port whose symbol this is, from its "[" to its "]". */
juce::String portWithSymbol (const juce::String& dsp, const juce::String& symbol)
{
    const int at = dsp.indexOf ("lv2:symbol \"" + symbol + "\" ;");

    if (at < 0)
        return {};

    // The port's own bracket ends its line, while a scale point's "[" is followed by a space, so
    // the search backwards doesn't stop at a scale point.
    const int start = dsp.substring (0, at).lastIndexOf ("[\n");
    // Likewise, only a "]" on a new line after a single tab closes the port, so inline scale
    // points stay inside the result.
    const int end = dsp.indexOf (at, "\n\t]");
    return dsp.substring (start, end);
}
} // namespace

// Each parameter is a control port, because hosts such as Ardour show a port's toggle, menu,
// unit and value, and none of these for the properties JUCE's wrapper declares.
TEST (PluginFormats, Lv2SwitchesAreToggledAndTheModeIsAMenuInItsOwnUnits)
{
    const auto dsp = bundleFile ("dsp.ttl");
    EXPECT_FALSE (dsp.contains ("patch:writable")) << dsp;
    EXPECT_FALSE (dsp.contains ("a lv2:Parameter")) << dsp;

    for (auto* id : { "button1id", "button2id", "button3id", "button4id", "button5id", "button6id",
             "button7id", "button8id" })
    {
        const auto port = portWithSymbol (dsp, id);
        // Prints the whole file, since the port is an empty string when its symbol isn't found.
        EXPECT_TRUE (port.contains ("a lv2:InputPort , lv2:ControlPort ;")) << id << "\n" << dsp;
        EXPECT_TRUE (port.contains ("lv2:portProperty lv2:toggled ;")) << port;
        EXPECT_TRUE (port.contains ("lv2:default 1 ;")) << port;
    }

    struct Choice
    {
        const char* id;
        // Label and value of each menu entry, the value as text because it is pasted into the
        // expected Turtle.
        std::vector<std::pair<const char*, const char*>> points;
    };

    const Choice choices[] = { { "dtype", { { "Classic", "0" }, { "Digital", "1" }, { "Console", "2" } } },
        { "oversampling", { { "Off", "0" }, { "2x", "1" }, { "4x", "2" } } } };

    for (auto& choice : choices)
    {
        const auto port = portWithSymbol (dsp, choice.id);
        EXPECT_TRUE (port.contains ("lv2:enumeration")) << port;
        EXPECT_FALSE (port.contains ("lv2:toggled")) << port;
        // Three entries numbered from 0 end at 2; a menu of another length needs its own maximum
        // here.
        EXPECT_TRUE (port.contains ("lv2:maximum 2 ;")) << port;

        // For "2x" the text sought is [ rdfs:label "2x" ; rdf:value 1 ].
        for (auto& [label, value] : choice.points)
            EXPECT_TRUE (
                port.contains (juce::String ("[ rdfs:label \"") + label + "\" ; rdf:value " + value + " ]"))
                << label << "\n"
                << port;
    }

    const auto lowPass = portWithSymbol (dsp, "band1id");
    EXPECT_FALSE (lowPass.contains ("lv2:scalePoint")) << lowPass;
    EXPECT_TRUE (lowPass.contains ("lv2:default 22000 ;")) << lowPass;
}

TEST (PluginFormats, Lv2FrequenciesAreInHertzAndGainsInDecibels)
{
    const auto dsp = bundleFile ("dsp.ttl");
    // Ids must match the port symbols letter for letter, band15d included; the render test sets a
    // parameter by that same id. band11id is left out because it is expected to have no unit.
    const std::pair<const char*, const char*> units[] = { { "band1id", "units:hz" },
        { "band2id", "units:hz" }, { "band3id", "units:hz" }, { "band4id", "units:hz" },
        { "band15d", "units:hz" }, { "band6id", "units:hz" }, { "band7id", "units:hz" },
        { "band8id", "units:db" }, { "band9id", "units:db" }, { "band10id", "units:db" },
        { "band12id", "units:db" }, { "band13id", "units:db" }, { "band14id", "units:db" } };

    for (auto& [id, unit] : units)
        EXPECT_TRUE (portWithSymbol (dsp, id).contains (juce::String ("units:unit ") + unit + " ;"))
            << id << "\n"
            << portWithSymbol (dsp, id);

    EXPECT_FALSE (portWithSymbol (dsp, "band11id").contains ("units:unit"))
        << portWithSymbol (dsp, "band11id");
}
