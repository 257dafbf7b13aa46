/*
 * Draws the product name and, below it, the logo at half its pixel size, taking the plain or the
 * doubled picture according to the graphics context. The doubled picture is fetched inside paint
 * and then kept, so a large image costs nothing until a paint needs it.
 */
#include "ui/QX.h"

#include "ui/Pictures.h"

QX::QX() = default;

QX::~QX() = default;

void QX::setLogo (const juce::Image& image)
{
    logoImage = image;
    repaint();
}

void QX::setDoubledLogoSource (std::function<juce::Image()> source)
{
    doubledLogoSource = std::move (source);
    // Dropping the kept picture makes the next paint that needs it ask the new source.
    doubledLogo = {};
}

void QX::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void QX::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText ("Zerval", 0, 0, 170, 42, juce::Justification::horizontallyCentred, true);

    const juce::Rectangle<int> logoArea { 8, 8, logoImage.getWidth() / 2, logoImage.getHeight() / 2 };
    // A logo 100 pixels wide gets an area 50 wide and so a scale of 0.5; the fallback of 1.0
    // avoids dividing by a zero width.
    const float pictureScale =
        logoImage.isValid() ? (float) logoArea.getWidth() / (float) logoImage.getWidth() : 1.0f;

    if (doubledLogoSource != nullptr && zerval::pictures::wantsDoubledSet (g, pictureScale))
    {
        if (doubledLogo.isNull())
            doubledLogo = doubledLogoSource();

        // If the source gives a null image, the plain logo is drawn below and the source is asked
        // again at the next paint.
        if (doubledLogo.isValid())
        {
            zerval::pictures::drawPicture (g, doubledLogo, zerval::pictures::Set::doubled, logoArea,
                logoImage.getBounds());
            return;
        }
    }

    g.drawImage (logoImage, logoArea.getX(), logoArea.getY(), logoArea.getWidth(), logoArea.getHeight(), 0, 0,
        logoImage.getWidth(), logoImage.getHeight());
}
