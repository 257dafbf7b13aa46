#include "presets/PresetFiles.h"

#include "files/AtomicFile.h"
#include "presets/FactoryPresets.h"

namespace zerval::presets
{
namespace
{
    // Comfortably below the 255-byte limit of Linux file systems, with room for the
    // extension and for the hidden temporary name used while writing.
    constexpr int maxStemBytes = 200;

    bool isUnsafeInFileName (juce::juce_wchar c)
    {
        return c < 0x20 || c == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (c);
    }

    juce::String stemFor (const juce::String& presetName)
    {
        juce::String stem;

        for (auto p = presetName.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            stem << juce::String::charToString (isUnsafeInFileName (c) ? (juce::juce_wchar) '_' : c);
        }

        if (stem.startsWithChar ('.'))
            stem = "_" + stem.substring (1);

        while (stem.getNumBytesAsUTF8() > (size_t) maxStemBytes)
            stem = stem.dropLastCharacters (1);

        return stem;
    }

    bool isDirectChildName (const juce::String& name)
    {
        return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\");
    }

    juce::Result writeAtomically (const juce::File& target, const juce::MemoryBlock& data)
    {
        // Written beside the target, checked, flushed and moved over it, so a failed write (a
        // full disk) never leaves a half-written preset in place of a good one.
        return files::replaceFileAtomically (target, data.getData(), data.getSize());
    }
} // namespace

const juce::Identifier& nameProperty()
{
    static const juce::Identifier id ("presetName");
    return id;
}

juce::String storedName (const juce::ValueTree& state)
{
    return state.getProperty (nameProperty()).toString();
}

juce::String displayName (const juce::ValueTree& state)
{
    const auto name = storedName (state);
    return name.isEmpty() ? juce::String ("Default") : name;
}

void rename (state::StateStore& store, const juce::String& newName)
{
    store.getTree().setProperty (nameProperty(), newName, nullptr);
}

bool isBlankName (const juce::String& name) { return name.trim().isEmpty(); }

juce::String fileNameFor (const juce::String& presetName) { return stemFor (presetName) + fileExtension; }

SaveOutcome save (state::StateStore& store, PresetFolder& folder, const juce::String& name,
    const juce::String& folderChoice)
{
    if (isBlankName (name))
        return { juce::Result::fail ("a preset needs a name"), {} };

    if (folderChoice != noSubFolder && ! isDirectChildName (folderChoice))
        return { juce::Result::fail ("\"" + folderChoice + "\" is not a folder of the preset folder"), {} };

    if (const auto created = folder.create(); created.failed())
        return { created, {} };

    auto target = folder.get();

    // The factory presets' folder is not the user's to save into: such a choice means the preset
    // folder itself, as "None" does.
    if (folderChoice != noSubFolder && folderChoice != factoryFolderName)
        target = target.getChildFile (folderChoice);

    target = target.getChildFile (fileNameFor (name));

    auto& state = store.getTree();
    const bool hadName = state.hasProperty (nameProperty());
    const auto previousName = state.getProperty (nameProperty());

    // The name goes into the tree before the state is captured, so every file carries its
    // own name.
    state.setProperty (nameProperty(), name, nullptr);

    juce::MemoryBlock blob;
    store.capture (blob);
    const auto written = writeAtomically (target, blob);

    if (written.failed())
    {
        if (hadName)
            state.setProperty (nameProperty(), previousName, nullptr);
        else
            state.removeProperty (nameProperty(), nullptr);
    }

    return { written, target };
}

juce::Result load (state::StateStore& store, const juce::File& file)
{
    return store.restoreFile (file).result;
}
} // namespace zerval::presets
