/*
 * Lays out the panel from two constant tables and draws its background. Callers number controls
 * from 1, and the table and array accesses subtract one. The constructor's setSize already runs
 * resized, which places the controls before they become children; their identifiers, style and
 * skin follow, and then they are made visible.
 */
#include "ui/ZervalPanel.h"

#include "ui/Pictures.h"

namespace
{
struct Bounds
{
    int x, y, w, h;
};

// Each size is the frame size of the control's picture.
constexpr std::array<Bounds, zerval::ui::numKnobs> knobTable { {
    { 215, 55, 105, 101 },
    { 401, 57, 103, 98 },
    { 584, 55, 105, 100 },
    { 1151, 53, 104, 102 },
    { 1337, 57, 107, 98 },
    { 1522, 54, 109, 103 },
    { 175, 326, 111, 99 },
    { 361, 324, 106, 102 },
    { 546, 326, 106, 100 },
    { 783, 326, 100, 100 },
    { 959, 326, 104, 101 },
    { 1187, 326, 106, 99 },
    { 1372, 327, 108, 101 },
    { 1556, 327, 111, 101 },
} };

// Entry n - 1 belongs to switch n. A surplus entry does not compile, but a missing one would
// silently give its switch empty bounds.
constexpr std::array<Bounds, zerval::ui::numSwitches> switchTable { {
    { 224, 224, 59, 34 },
    { 410, 228, 57, 29 },
    { 594, 228, 56, 30 },
    { 740, 248, 72, 38 },
    { 1034, 248, 71, 38 },
    { 1194, 226, 56, 31 },
    { 1378, 228, 56, 29 },
    { 1562, 228, 57, 28 },
} };

template <size_t N>
juce::Rectangle<int> lookUp (const std::array<Bounds, N>& table, int number)
{
    // Number 1 reads entry 0, so knob 1 gets { 215, 55, 105, 101 }; knob 0 or 15 gets an empty
    // rectangle.
    if (number < 1 || number > (int) N)
        return {};

    const auto& b = table[(size_t) number - 1];
    return { b.x, b.y, b.w, b.h };
}
} // namespace

Zerval::Zerval()
{
    setSize (designWidth, designHeight);
    background = zerval::pictures::background();

    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
        getKnob (n).setComponentID (zerval::ui::knobId (n));

    for (int n = 1; n <= zerval::ui::numSwitches; ++n)
        getSwitch (n).setComponentID (zerval::ui::switchId (n));

    for (auto& knob : knobs)
    {
        // QXSlider measures fine drags only in this style; in others it hands the drag to JUCE.
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }

    for (auto& knob : knobs)
        knob.setLookAndFeel (&skin);

    for (auto& button : switches)
        button.setLookAndFeel (&skin);

    for (auto& knob : knobs)
        addAndMakeVisible (knob);

    for (auto& button : switches)
        addAndMakeVisible (button);

    // The knobs that the FLTR and EQ switches enable and disable start enabled.
    for (int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14 })
        getKnob (n).setEnabled (true);
}

Zerval::~Zerval()
{
    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);

    for (auto& button : switches)
        button.setLookAndFeel (nullptr);
}

void Zerval::paint (juce::Graphics& g)
{
    if (! zerval::pictures::wantsDoubledSet (g))
    {
        g.drawImageAt (background, 0, 0);
        return;
    }

    // The first paint that needs the doubled picture loads it, and later ones reuse it.
    if (doubledBackground.isNull())
        doubledBackground = zerval::pictures::background (zerval::pictures::Set::doubled);

    // Both rectangles are the plain background's bounds, so the doubled picture covers the same
    // area of the panel.
    zerval::pictures::drawPicture (g, doubledBackground, zerval::pictures::Set::doubled,
        background.getBounds(), background.getBounds());
}

void Zerval::resized()
{
    // The bounds come from the tables and not from the current size, so scaling is left to a
    // transform on the panel.
    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
        getKnob (n).setBounds (knobBounds (n));

    for (int n = 1; n <= zerval::ui::numSwitches; ++n)
        getSwitch (n).setBounds (switchBounds (n));
}

QXSlider& Zerval::getKnob (int number)
{
    // A wrong number stops a debug build here. Otherwise it is clamped, so 0 gives knob 1 and 20
    // gives knob 14, whereas knobBounds answers such numbers with an empty rectangle.
    jassert (number >= 1 && number <= zerval::ui::numKnobs);
    return knobs[(size_t) juce::jlimit (1, zerval::ui::numKnobs, number) - 1];
}

juce::ToggleButton& Zerval::getSwitch (int number)
{
    // Clamped in the same way: 9 gives switch 8, so the returned reference stays within the array.
    jassert (number >= 1 && number <= zerval::ui::numSwitches);
    return switches[(size_t) juce::jlimit (1, zerval::ui::numSwitches, number) - 1];
}

juce::Rectangle<int> Zerval::knobBounds (int number) { return lookUp (knobTable, number); }

juce::Rectangle<int> Zerval::switchBounds (int number) { return lookUp (switchTable, number); }
