#include "HostTest.h"

#include "params/ParameterTable.h"

using namespace zerval::host;

namespace
{
class Lv2EditorPorts : public HostTest
{
};

const Settings stored { { "band1id", 8000.0f }, { "band8id", -3.5f }, { "band10id", -6.0f },
    { "button5id", 0.0f }, { "dtype", 2.0f } };
} // namespace

// A session saved before the LV2 plug-in had control ports holds its values in the state alone,
// and the host leaves the ports at their defaults. Once the editor is open, the host's controls
// show the state's values; the sound stays the state's. A session with port values keeps them, and
// a control the host moves keeps its new value.
TEST_F (Lv2EditorPorts, TheEditorHandsTheHostTheValuesItsPortsLack)
{
    tableCell ("editor: an old session's values reach the host's controls", Format::lv2);
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the editor needs an X display (make test starts one)";

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> finished;

    for (const bool withPortValues : { false, true })
    {
        SCOPED_TRACE (withPortValues ? "with port values" : "without port values");
        load (Format::lv2);
        ASSERT_FALSE (HasFatalFailure());
        plugin->prepareToPlay (48000.0, 512);
        restoreState (*plugin, Format::lv2, stateBlob (stored), withPortValues);
        const auto input = testSignal (512, 48000.0);
        process (*plugin, input, { 512 });

        const auto shown = [this] (const juce::String& id)
        { return parameterNamed (*plugin, zerval::findParameter (id)->name)->getValue(); };

        if (! withPortValues)
        {
            EXPECT_NEAR (shown ("band10id"), hostNormalised (Format::lv2, "band10id", 0.0f), 1.0e-6f)
                << "the host shows the default before the editor opens";
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (300);

        for (int block = 0; block < 4; ++block)
        {
            process (*plugin, input, { 512 });
            pumpMessages (50);
        }

        for (auto& s : stored)
            EXPECT_NEAR (shown (s.id), hostNormalised (Format::lv2, s.id, s.value), 1.0e-5f) << s.id;

        // A control the host moves while the editor is open keeps where the host put it.
        setThroughHost (*plugin, Format::lv2, "band9id", 4.5f);

        for (int block = 0; block < 4; ++block)
        {
            process (*plugin, input, { 512 });
            pumpMessages (50);
        }

        EXPECT_NEAR (shown ("band9id"), hostNormalised (Format::lv2, "band9id", 4.5f), 1.0e-5f);

        auto expected = stored;
        expected.push_back ({ "band9id", 4.5f });
        const auto values = valuesInBlob (savedState (*plugin, Format::lv2));
        ASSERT_EQ (values.size(), 24u);

        for (auto& s : expected)
            EXPECT_NEAR (values.at (s.id), s.value, 1.0e-4f * std::max (1.0f, std::abs (s.value))) << s.id;

        editor->setVisible (false);
        pumpMessages (250);
        editor.reset();
        pumpMessages (20);
        plugin->releaseResources();
        finished.push_back (std::move (plugin));
    }

    // As a host does, the instances go after the message loop has run on for a while.
    pumpMessages (2500);
}
