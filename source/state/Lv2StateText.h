#pragma once

#include <juce_core/juce_core.h>

/** The state string that JUCE's LV2 wrapper stores in a host's project: the blob's size in
    decimal, a '.', then the blob in JUCE's own base64 alphabet. The framework's decoder
    allocates whatever size the text names before anything is checked ("-1." asks for 2^64 - 1
    bytes), so the LV2 wrapper of this build hands the text to decodeLv2StateText instead. */
namespace zerval::state
{
/** Why the text is not a state string as this build writes it (a size of 1 to maxStateBytes
    bytes and exactly the characters that encode it), or an empty string. Reads at most size
    bytes and stops at the first zero byte. */
juce::String checkLv2StateText (const char* text, size_t size);

/** Decodes a state string that checkLv2StateText accepts into data; false, with data left
    empty, for any other. */
bool decodeLv2StateText (const char* text, size_t size, juce::MemoryBlock& data);
} // namespace zerval::state
