#include "skins/ZervalSkin.h"

#include "skins/SkinColours.h"
#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"

ZervalSkin::ZervalSkin()
{
    zerval::applySkinColours (*this);

    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
        knobStrips[(size_t) n - 1] = zerval::pictures::knobStrip (n);

    for (int n = 1; n <= zerval::ui::numSwitches; ++n)
        switchImages[(size_t) n - 1] = zerval::pictures::switchPicture (n);
}

ZervalSkin::~ZervalSkin() = default;

void ZervalSkin::drawTickBox (juce::Graphics& g, juce::Component& component, float, float, float, float,
    bool ticked, bool, bool, bool)
{
    if (! ticked)
        return;

    if (const int n = zerval::ui::switchNumberFromId (component.getComponentID()); n > 0)
        g.drawImageAt (switchImages[(size_t) n - 1], 0, 0);
}

void ZervalSkin::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

const juce::Image& ZervalSkin::stripFor (int knobNumber, bool enabled)
{
    const auto index = (size_t) knobNumber - 1;

    if (enabled)
        return knobStrips[index];

    auto& grey = disabledStrips[index];

    if (grey.isNull() && knobStrips[index].isValid())
    {
        grey = knobStrips[index].createCopy();
        grey.duplicateIfShared();
        grey.desaturate();
    }

    return grey;
}

void ZervalSkin::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional, float,
    float, juce::Slider& slider)
{
    const int n = zerval::ui::knobNumberFromId (slider.getComponentID());

    if (n == 0)
        return;

    currentStrip = stripFor (n, slider.isEnabled());

    const int frameWidth = currentStrip.getWidth();
    const int frameHeight = currentStrip.getHeight() / zerval::ui::filmstripFrames;
    const int sourceY = zerval::ui::knobFrameForPosition (sliderPosProportional) * frameHeight;

    g.drawImage (currentStrip, 0, 0, frameWidth, frameHeight, 0, sourceY, frameWidth, frameHeight);
}

int ZervalSkin::getSliderPopupPlacement (juce::Slider&) { return juce::BubbleComponent::below; }
