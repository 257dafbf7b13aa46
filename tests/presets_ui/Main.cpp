#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Whatever a test forgets, nothing lands in the user's own data or configuration folders.
    char folderTemplate[] = "/tmp/zerval-preset-ui-XXXXXX";
    const char* sandbox = mkdtemp (folderTemplate);

    if (sandbox == nullptr)
        return 1;

    const juce::String sandboxPath (sandbox);
    setenv ("XDG_DATA_HOME", (sandboxPath + "/data").toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", (sandboxPath + "/config").toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (sandboxPath).deleteRecursively();
    return result;
}
