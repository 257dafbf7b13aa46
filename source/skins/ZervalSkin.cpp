/*
 * Draws knobs and switches from pictures picked by component ID. The constructor loads the
 * standard set, whose sizes also fix the layout at doubled scale; doubled pictures and grey strips
 * are made when a paint first needs them and then kept in the two sets.
 */
#include "skins/ZervalSkin.h"

#include "skins/SkinColours.h"
#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"

using zerval::pictures::Set;

ZervalSkin::ZervalSkin()
{
    zerval::applySkinColours (*this);

    // Control numbers start at 1 and array indices at 0, hence the subtraction here and at each
    // later lookup.
    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
        standard.knobs[(size_t) n - 1] = zerval::pictures::knobStrip (n);

    for (int n = 1; n <= zerval::ui::numSwitches; ++n)
        standard.switches[(size_t) n - 1] = zerval::pictures::switchPicture (n);
}

ZervalSkin::~ZervalSkin() = default;

void ZervalSkin::drawTickBox (juce::Graphics& g, juce::Component& component, float, float, float, float,
    bool ticked, bool, bool, bool)
{
    if (! ticked)
        return;

    const int n = zerval::ui::switchNumberFromId (component.getComponentID());

    // A component whose ID gives no switch number draws nothing, which also keeps the index below
    // in range.
    if (n <= 0)
        return;

    if (! zerval::pictures::wantsDoubledSet (g))
    {
        g.drawImageAt (standard.switches[(size_t) n - 1], 0, 0);
        return;
    }

    // Both rectangles come from the standard picture, so the doubled one covers the same area on
    // the panel.
    const auto& lit = standard.switches[(size_t) n - 1];
    zerval::pictures::drawPicture (g, switchFor (n, true), Set::doubled, lit.getBounds(), lit.getBounds());
}

const juce::Image& ZervalSkin::switchFor (int switchNumber, bool doubled)
{
    auto& picture = (doubled ? doubledSet : standard).switches[(size_t) switchNumber - 1];

    // Only the doubled set is loaded here, as the constructor has already filled the standard one.
    if (picture.isNull() && doubled)
        picture = zerval::pictures::switchPicture (switchNumber, Set::doubled);

    return picture;
}

void ZervalSkin::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

const juce::Image& ZervalSkin::stripFor (int knobNumber, bool enabled, bool doubled)
{
    const auto index = (size_t) knobNumber - 1;
    auto& strips = doubled ? doubledSet : standard;
    auto& strip = strips.knobs[index];

    if (strip.isNull() && doubled)
        strip = zerval::pictures::knobStrip (knobNumber, Set::doubled);

    if (enabled)
        return strip;

    auto& grey = strips.disabledKnobs[index];

    if (grey.isNull() && strip.isValid())
    {
        // Images share their pixels when assigned, so greying needs a real copy; otherwise the
        // enabled knob's strip would lose its colour too.
        grey = strip.createCopy();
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

    const bool doubled = zerval::pictures::wantsDoubledSet (g);
    const auto& strip = standard.knobs[(size_t) n - 1];
    const int frameWidth = strip.getWidth();
    // The frames are stacked vertically: frame 3 starts at three times the frame height, counting
    // from 0.
    const int frameHeight = strip.getHeight() / zerval::ui::filmstripFrames;
    const int sourceY = zerval::ui::knobFrameForPosition (sliderPosProportional) * frameHeight;

    // This assignment shares the strip's pixels and does not copy them, so it is cheap enough for
    // each paint.
    currentStrip = stripFor (n, slider.isEnabled(), doubled);

    if (! doubled)
    {
        g.drawImage (currentStrip, 0, 0, frameWidth, frameHeight, 0, sourceY, frameWidth, frameHeight);
        return;
    }

    const juce::Rectangle<int> frame { 0, 0, frameWidth, frameHeight };
    zerval::pictures::drawPicture (g, currentStrip, Set::doubled, frame, frame.withY (sourceY));
}

int ZervalSkin::getSliderPopupPlacement (juce::Slider&) { return juce::BubbleComponent::below; }
