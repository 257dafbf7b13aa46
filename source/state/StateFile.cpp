#include "state/StateFile.h"

#include "PluginProcessor.h"
#include "files/RegularFile.h"
#include "state/StateBlobCheck.h"

namespace zerval::state
{
juce::Result loadStateFile (const juce::File& file, ZervalAudioProcessor& processor)
{
    juce::MemoryBlock data;

    if (auto read = files::readRegularFile (file, (juce::int64) maxStateBytes, data); read.failed())
        return read;

    if (data.isEmpty())
        return juce::Result::fail ("it is empty");

    return processor.restoreState (data.getData(), data.getSize());
}
} // namespace zerval::state
