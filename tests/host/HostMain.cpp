#include "HostedPlugin.h"
#include "ResultTable.h"

#include <gtest/gtest.h>

namespace
{
/** Loads the plug-in formats once for the run and lets them go before JUCE shuts down. */
class HostEnvironment : public testing::Environment
{
public:
    void SetUp() override { zerval::host::createPluginHost(); }
    void TearDown() override { zerval::host::destroyPluginHost(); }
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    testing::AddGlobalTestEnvironment (new HostEnvironment());
    testing::UnitTest::GetInstance()->listeners().Append (new zerval::host::ResultTable());
    return RUN_ALL_TESTS();
}
