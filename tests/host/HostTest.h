#pragma once

#include "HostSupport.h"
#include "ResultTable.h"

#include <gtest/gtest.h>

namespace zerval::host
{
const Format allFormats[] = { Format::vst3, Format::lv2 };

/** A test that loads the plug-in in one format and fills one cell of the results table. */
class HostTest : public testing::Test
{
protected:
    /** Loads a fresh instance into `plugin`; check HasFatalFailure() after it. */
    void load (Format format, double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        plugin = pluginHost().load (format, sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << formatName (format) << ": " << error;
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

/** Test names that read "VST3", "LV2". */
inline std::string formatTestName (const testing::TestParamInfo<Format>& info)
{
    return formatName (info.param);
}
} // namespace zerval::host
