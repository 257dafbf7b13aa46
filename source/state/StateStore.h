#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace zerval::state
{
/** The one place where the parameter tree becomes a state blob and a blob becomes the parameter
    tree again: the host's project state, preset files, the stand-alone app's state files and the
    renderer's --preset all go through it. Message thread, except for takeRestore(). */
class StateStore
{
public:
    explicit StateStore (juce::AudioProcessorValueTreeState& parameters);

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }

    /** The parameter tree, which also holds the preset name. */
    juce::ValueTree& getTree() noexcept { return parameters.state; }

    /** The current state as a blob (see writeBlob). */
    void capture (juce::MemoryBlock& destData) const;

    /** Replaces the parameter tree with a stored state, or changes nothing and says why the blob
        was refused (see checkStateBlob). */
    juce::Result restore (const void* data, size_t sizeInBytes);

    struct FileRestore
    {
        juce::Result result = juce::Result::ok();
        bool fileRead = false; ///< false when the file itself could not be read; result says why
        size_t fileBytes = 0;
    };

    /** Reads a regular file of at most maxStateBytes, opened without blocking, and restores the
        state it holds; see restore(). */
    FileRestore restoreFile (const juce::File& file);

    /** True once after each successful restore: a restored state starts at its own master gain
        instead of ramping to it. Lock-free; the audio thread asks. */
    bool takeRestore() noexcept { return restoredSinceAsked.exchange (false); }

    /** The blob format: blobMagic and the text's length (both little-endian 32-bit), the XML as
        one line without declaration, a trailing zero. */
    static void writeBlob (const juce::XmlElement& xml, juce::MemoryBlock& destData);

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<bool> restoredSinceAsked { false };

    JUCE_DECLARE_NON_COPYABLE (StateStore)
};
} // namespace zerval::state
