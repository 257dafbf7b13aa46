#include "ui/QX.h"

QX::QX() = default;

QX::~QX() = default;

void QX::setLogo (const juce::Image& image)
{
    logoImage = image;
    repaint();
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

    g.drawImage (logoImage, 8, 8, logoImage.getWidth() / 2, logoImage.getHeight() / 2, 0, 0,
        logoImage.getWidth(), logoImage.getHeight());
}
