#pragma once

#include "PluginEditor.h"
#include "helpers/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace zerval::test
{
/** A processor and a private configuration folder; editors are opened on demand. */
class EditorTest : public ::testing::Test
{
protected:
    std::unique_ptr<ZervalAudioProcessorEditor> openEditor()
    {
        return std::make_unique<ZervalAudioProcessorEditor> (processor);
    }

    juce::File settingsFile() const { return config.getFolder().getChildFile ("Zerval/Zerval.mod"); }

    ScopedConfigFolder config; // before the processor: editors must write into it
    ZervalAudioProcessor processor;
};

/** The knob and switch parameters in panel order, written out independently of the editor. */
inline const char* const knobParameterIds[] = { "band1id", "band2id", "band3id", "band4id", "band15d",
    "band6id", "band7id", "band8id", "band9id", "band10id", "band11id", "band12id", "band13id", "band14id" };

inline const char* const switchParameterIds[] = { "button1id", "button2id", "button3id", "button4id",
    "button5id", "button6id", "button7id", "button8id" };
} // namespace zerval::test
