/*
 * Serves a numbered program list in which index 0 is the default state and index n is the factory
 * preset at position n - 1 in natural name order. The sorted presets and the default blob are each
 * built on first use and kept for the life of the process, so a number means the same program on
 * every call. Either kind is loaded by passing its blob to StateStore::restore.
 */
#include "presets/FactoryPrograms.h"

#include "params/ParameterTable.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

namespace zerval::presets
{
namespace
{
    const juce::Array<FactoryPreset>& sortedPresets()
    {
        static const auto sorted = []
        {
            auto list = factoryPresets();
            std::sort (list.begin(), list.end(),
                [] (const FactoryPreset& a, const FactoryPreset& b)
                { return a.fileName.compareNatural (b.fileName) < 0; });
            return list;
        }();

        return sorted;
    }

    /** The state of a new instance: every parameter at its default, no preset name. */
    const juce::MemoryBlock& defaultState()
    {
        static const auto blob = []
        {
            juce::XmlElement xml ("PARAMS");

            for (auto& info : parameterTable())
            {
                auto* param = xml.createNewChildElement ("PARAM");
                param->setAttribute ("id", info.id);
                param->setAttribute ("value", effectiveDefault (info));
            }

            juce::MemoryBlock data;
            state::StateStore::writeBlob (xml, data);
            return data;
        }();

        return blob;
    }
} // namespace

int numFactoryPrograms() { return 1 + sortedPresets().size(); }

juce::String factoryProgramName (int index)
{
    if (index == 0)
        return defaultProgramName;

    // With 3 presets the count is 4, so 1 to 3 pass, while 4 or a negative index returns before
    // the array is touched.
    if (! juce::isPositiveAndBelow (index, numFactoryPrograms()))
        return {};

    // The extension is matched ignoring case and cut off; a name without it comes back whole.
    return sortedPresets().getReference (index - 1).fileName.upToLastOccurrenceOf (fileExtension, false,
        true);
}

juce::Result loadFactoryProgram (state::StateStore& store, int index)
{
    if (index == 0)
        return store.restore (defaultState().getData(), defaultState().getSize());

    if (! juce::isPositiveAndBelow (index, numFactoryPrograms()))
        return juce::Result::fail ("There is no factory preset " + juce::String (index));

    const auto& preset = sortedPresets().getReference (index - 1);
    return store.restore (preset.data, preset.size);
}
} // namespace zerval::presets
