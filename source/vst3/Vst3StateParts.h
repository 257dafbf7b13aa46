#pragma once

#include <cstddef>
#include <optional>

/** The state that JUCE's VST3 wrapper hands a host: the plug-in's own blob, then, where the
    wrapper keeps a bypass of its own, eight zero bytes, that bypass as a serialised ValueTree
    named "JUCEPrivateData", the tree's size as a little-endian 64-bit number and the text
    "JUCEPrivateData". The framework reads the size and the tree before the plug-in can check
    anything: a size larger than the state makes it read outside it, and its tree reader follows
    whatever counts and nesting the bytes claim (a few hundred kilobytes of nested children
    exhaust the stack). The VST3 wrapper of this build therefore splits the state here first. */
namespace zerval::vst3
{
struct Vst3StateParts
{
    std::size_t pluginBytes = 0; ///< the plug-in's own blob: the first pluginBytes of the state
    std::optional<bool> bypass; ///< the wrapper's bypass, where the state carries one
};

/** The parts of a state of `size` bytes. A state without the trailing text is all the plug-in's
    own. With it, the private part must fit in the state after the eight zero bytes and be
    exactly the tree the wrapper writes (its name and nothing but a true or false "Bypass");
    anything else gives no parts, and the state is to be ignored whole. */
std::optional<Vst3StateParts> splitVst3State (const void* data, std::size_t size);
} // namespace zerval::vst3
