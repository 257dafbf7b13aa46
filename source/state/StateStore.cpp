/*
 * Turns the parameter tree into a blob and back. Capturing copies the tree to XML, which writeBlob
 * frames; restoring sends the bytes through checkStateBlob before anything touches the tree, and
 * restoreFile puts a size-limited read in front of that. A successful restore also raises a flag,
 * which takeRestore clears as it reads it.
 */
#include "state/StateStore.h"

#include "files/RegularFile.h"
#include "state/StateBlobCheck.h"

#include <cstring>

namespace zerval::state
{
StateStore::StateStore (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
}

void StateStore::writeBlob (const juce::XmlElement& xml, juce::MemoryBlock& destData)
{
    const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto length = text.getNumBytesAsUTF8();

    // The 9 extra bytes are 4 for the magic, 4 for the length and 1 for the closing zero: 100
    // bytes of text give a blob of 109 whose length field says 100.
    destData.setSize (length + 9, false);
    auto* bytes = static_cast<char*> (destData.getData());
    const auto magic = juce::ByteOrder::swapIfBigEndian (blobMagic);
    const auto size = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
    std::memcpy (bytes, &magic, 4);
    std::memcpy (bytes + 4, &size, 4);
    // The limit counts the terminating zero, hence length + 1.
    text.copyToUTF8 (bytes + 8, length + 1);
}

void StateStore::capture (juce::MemoryBlock& destData) const
{
    if (const auto xml = parameters.copyState().createXml())
        writeBlob (*xml, destData);
}

juce::Result StateStore::restore (const void* data, size_t sizeInBytes)
{
    const auto checked = checkStateBlob (data, sizeInBytes, parameters.state.getType().toString());

    if (checked.xml == nullptr)
        return juce::Result::fail (checked.error);

    parameters.replaceState (juce::ValueTree::fromXml (*checked.xml));
    restoredSinceAsked.store (true);
    return juce::Result::ok();
}

StateStore::FileRestore StateStore::restoreFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (auto read = files::readRegularFile (file, (juce::int64) maxStateBytes, data); read.failed())
        return { read, false, 0 };

    return { restore (data.getData(), data.getSize()), true, data.getSize() };
}
} // namespace zerval::state
