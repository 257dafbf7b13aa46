/*
 * Installs the shared colours on construction and leaves the title bar to the shared routine,
 * reading the bar colour from the current scheme at each paint.
 */
#include "skins/mvwin.h"

#include "skins/SkinColours.h"
#include "skins/TitleBar.h"

mvwin::mvwin() { zerval::applySkinColours (*this); }

mvwin::~mvwin() = default;

void mvwin::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
    int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft)
{
    zerval::drawCentredTitleBar (*this, window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft,
        getCurrentColourScheme().getUIColour (ColourScheme::UIColour::windowBackground));
}
