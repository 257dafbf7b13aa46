#pragma once

#include <juce_core/juce_core.h>

namespace zerval::standalone
{
/** The one line the stand-alone app prints when it finds no X display to open its window on. */
juce::String noDisplayMessage();

/** True when JUCE could open the X display (DISPLAY, else ":0.0") and found a screen on it. */
bool haveUsableDisplay();
} // namespace zerval::standalone
