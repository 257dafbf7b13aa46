#pragma once

#include "state/StateStore.h"

/** The host's list of programs (VST3 programs, LV2 presets): "Default" first, the state a new
    instance starts in, then the factory presets sorted by name. Choosing a factory preset loads
    it the way the preset browser opens its file; "Default" puts every parameter back to its
    default and clears the preset name. */
namespace zerval::presets
{
inline constexpr const char* defaultProgramName = "Default";

/** How many there are: the factory presets and "Default". */
int numFactoryPrograms();

/** The program's name ("Vocal Presence"), or an empty string for an index out of range. */
juce::String factoryProgramName (int index);

/** Replaces every parameter and the preset name with those of the program. Message thread. */
juce::Result loadFactoryProgram (state::StateStore& store, int index);
} // namespace zerval::presets
