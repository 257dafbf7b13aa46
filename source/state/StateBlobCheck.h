#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one door through which a stored state reaches the parameter tree: the processor's
    state restore, preset files and the renderer's --preset all pass it. A state is a few
    kilobytes of flat XML written by the processor; everything a hostile file could use to
    make the XML parser misbehave is refused before the parser sees it. */
namespace zerval::state
{
/** The first four bytes of every state blob ("VC2!" read as a little-endian number). */
inline constexpr juce::uint32 blobMagic = 0x21324356;

/** Larger blobs are refused unread. */
inline constexpr size_t maxStateBytes = 1 << 20;

/** A state nests two levels deep (root and parameters); deeper documents are refused. */
inline constexpr int maxNestingDepth = 16;

struct CheckedState
{
    std::unique_ptr<juce::XmlElement> xml; ///< the parsed document, or nullptr when refused
    juce::String error; ///< why it was refused, in words for the user
};

/** Reads a state blob: magic "VC2!", a little-endian text length, the XML text, a zero.
    Refuses (with a reason) a blob that is too large, has no magic or no text, holds text that
    is not UTF-8 in its shortest form, declarations (DOCTYPE, ENTITY), unknown entity references, nesting deeper than
    maxNestingDepth, XML that does not parse, a root other than rootTag, or a parameter whose
    stored value is not a number in its range (a whole number for switches and the mode).
    Parameters that are missing keep their defaults; unknown parameter IDs are ignored. The
    values of the returned document are rewritten in canonical form. */
CheckedState checkStateBlob (const void* data, size_t size, const juce::String& rootTag);

/** The text part of the check on its own: why the text must not reach the XML parser, or an
    empty string. */
juce::String checkXmlText (const char* text, size_t length);
} // namespace zerval::state
