#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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
