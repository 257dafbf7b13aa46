#include "ui/QXSlider.h"

namespace
{
constexpr int bubbleHoverTimeoutMs = 2000;
}

QXSlider::QXSlider()
{
    setPopupMenuEnabled (true);
    // Not shown while dragging, shown on hover, on the desktop rather than inside a parent.
    setPopupDisplayEnabled (false, true, nullptr, bubbleHoverTimeoutMs);
}

QXSlider::~QXSlider() { setLookAndFeel (nullptr); }

juce::String QXSlider::getTextFromValue (double value) { return juce::String ((float) value); }
