#include "state/StateFile.h"

namespace zerval::state
{
juce::Result loadStateFile (const juce::File& file, StateStore& store)
{
    const auto restored = store.restoreFile (file);

    if (restored.fileRead && restored.fileBytes == 0)
        return juce::Result::fail ("it is empty");

    return restored.result;
}
} // namespace zerval::state
