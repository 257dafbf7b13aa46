#include "HostTest.h"

using namespace zerval::host;

namespace
{
class Editor
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};
} // namespace

TEST_P (Editor, OpensAndClosesTenTimes)
{
    tableCell ("editor: open and close 10 times", GetParam());
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the editor needs an X display (make test starts one)";

    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());
    plugin->prepareToPlay (48000.0, 512);

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (100);

        EXPECT_EQ (plugin->getActiveEditor(), editor.get());
        EXPECT_GT (editor->getWidth(), 100);
        EXPECT_GT (editor->getHeight(), 100);
        EXPECT_NE (editor->getPeer(), nullptr);

        // JUCE's XEmbed host (which embeds the plug-in's window here) queues a call to itself for
        // each resize of the embedded window and does not cancel it when it goes: under load one
        // could run after the editor was deleted. Hiding the window first and giving a loaded X
        // server time to deliver its last notifications lets those calls run while it exists.
        editor->setVisible (false);
        pumpMessages (250);

        editor.reset();
        pumpMessages (20);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    // A host keeps its message loop running after closing an editor; the plug-in's picture cache
    // empties at its next purge, two seconds on.
    pumpMessages (2500);
    tableNote ("10 rounds");
}

INSTANTIATE_TEST_SUITE_P (Hosting, Editor, testing::ValuesIn (allFormats), formatTestName);
