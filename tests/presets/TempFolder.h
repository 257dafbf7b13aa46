#pragma once

#include <unistd.h>

#include <juce_core/juce_core.h>

namespace zerval::test
{
/** A fresh folder under the system's temporary folder, deleted with everything in it when
        the object goes. Preset tests write only here. */
class TempFolder
{
public:
    TempFolder()
        // CTest runs tests as parallel processes: a name that is merely unused now could be
        // taken by another process before it is created, so the process ID makes it its own.
        : root (
            juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("zerval-presets-test-" + juce::String ((int) getpid()), {}, false))
    {
        root.createDirectory();
    }

    ~TempFolder() { root.deleteRecursively(); }

    const juce::File& get() const noexcept { return root; }
    juce::File operator/ (const juce::String& relativePath) const { return root.getChildFile (relativePath); }

    /** Writes a file (creating its folders) and returns it. */
    juce::File write (const juce::String& relativePath, const juce::MemoryBlock& content) const
    {
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (content.getData(), content.getSize());
        return file;
    }

    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        return write (relativePath, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

private:
    juce::File root;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};
} // namespace zerval::test
