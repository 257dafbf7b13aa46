#pragma once

// The VST3 SDK's interfaces as JUCE ships them, declarations only: their IIDs are defined in
// JUCE's VST3 hosting, which this program links. JUCE's header keeps the SDK's warnings quiet.
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
