#include "HostTest.h"

#include <cstdlib>

using namespace zerval::host;

namespace
{
// Runs on an X display whose resources say an Xft.dpi, with the scale it stands for in
// ZERVAL_EXPECTED_DESKTOP_SCALE (see tests/host/CMakeLists.txt); elsewhere it is skipped.
class EditorScale
    : public HostTest
    , public testing::WithParamInterface<Format>
{
};
} // namespace

TEST_P (EditorScale, OpensAtTheDesktopScaleThroughThePluginWrapper)
{
    const char* expected = std::getenv ("ZERVAL_EXPECTED_DESKTOP_SCALE");

    if (expected == nullptr || std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "runs on a display with an Xft.dpi of its own (ctest -R hosting.EditorScale)";

    const double scale = juce::String (expected).getDoubleValue();
    load (GetParam());
    ASSERT_FALSE (HasFatalFailure());
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (500);

    // The host's window for the plug-in's view, in the host's pixels.
    EXPECT_EQ (editor->getWidth(), juce::roundToInt (782 * scale));
    EXPECT_EQ (editor->getHeight(), juce::roundToInt (282 * scale));

    // As in the editor checks: hidden first, so that a loaded X server's last notifications
    // arrive while the embedded window still exists.
    editor->setVisible (false);
    pumpMessages (250);
    editor.reset();

    // A host keeps its message loop running after closing an editor; the plug-in's picture cache
    // empties at its next purge, two seconds on, before the plug-in goes.
    pumpMessages (2500);
}

INSTANTIATE_TEST_SUITE_P (Hosting, EditorScale, testing::ValuesIn (allFormats), formatTestName);
