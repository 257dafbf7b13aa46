/*
 * Lends a window a fallback skin and takes it back on destruction.
 */
#include "standalone/WindowSkin.h"

namespace zerval::standalone
{
WindowSkin::~WindowSkin()
{
    // The window may have gone first, or wear another skin by now.
    if (skinnedWindow != nullptr && &skinnedWindow->getLookAndFeel() == &skin)
        skinnedWindow->setLookAndFeel (nullptr);
}

void WindowSkin::applyTo (juce::Component& window)
{
    if (&window.getLookAndFeel() != &juce::LookAndFeel::getDefaultLookAndFeel())
        return;

    window.setLookAndFeel (&skin);
    skinnedWindow = &window;
}
} // namespace zerval::standalone
