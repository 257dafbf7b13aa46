/*
 * Treats the icon and the name as one block: measures it, places it inside the title space, then
 * draws the icon and gives the name what is left.
 */
#include "skins/TitleBar.h"

namespace zerval
{
void drawCentredTitleBar (juce::LookAndFeel_V4& skin, juce::DocumentWindow& window, juce::Graphics& g, int w,
    int h, int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft,
    juce::Colour barColour)
{
    if (w * h == 0)
        return;

    g.setColour (barColour);
    g.fillAll();

    const juce::Font font ((float) h * 0.65f, juce::Font::plain);
    g.setFont (font);

    auto textW = font.getStringWidth (window.getName());
    int iconW = 0, iconH = 0;

    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font height with its proportions kept, plus 4 pixels of room.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
        textW += iconW;
    }

    textW = juce::jmin (titleSpaceW, textW);
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    // Centring uses the whole bar, so the block may overrun the title space. With a bar of 400, a
    // space from 0 to 300 and a block of 240, x 80 would end at 320 and becomes 60.
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (iconW > 0)
    {
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred,
            false);
        textX += iconW;
        textW -= iconW;
    }

    const auto textColourId = juce::DocumentWindow::textColourId;

    // A colour set on the window or the skin wins over the scheme's default text colour.
    if (window.isColourSpecified (textColourId) || skin.isColourSpecified (textColourId))
        g.setColour (window.findColour (textColourId));
    else
        g.setColour (skin.getCurrentColourScheme().getUIColour (
            juce::LookAndFeel_V4::ColourScheme::UIColour::defaultText));

    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centred, true);
}
} // namespace zerval
