/*
 * Draws the mode labels and turns a click on one into a write to the mode parameter. Hit testing
 * and drawing read the same table of boxes, so they agree. Painting records the value it drew, and
 * refreshIfModeChanged compares the live value with that record.
 */
#include "ui/ModeChooser.h"

#include "params/ParameterIds.h"

ModeChooser::ModeChooser (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
    , modeParameter (tree.getRawParameterValue (zerval::ids::mode))
{
    jassert (modeParameter != nullptr);
}

ModeChooser::~ModeChooser() = default;

void ModeChooser::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

float ModeChooser::currentModeValue() const noexcept
{
    // A missing parameter reads as -1, which matches no label, so all are drawn grey.
    return modeParameter != nullptr ? modeParameter->load() : -1.0f;
}

std::optional<int> ModeChooser::modeAt (juce::Point<int> position) noexcept
{
    // The right edge is excluded: x 55 gives mode 2, 56 to 59 nothing, 60 mode 0.
    for (const auto& label : labels)
        if (juce::Rectangle<int> (label.x, 0, boxWidth, boxHeight).contains (position))
            return label.mode;

    return std::nullopt;
}

void ModeChooser::mouseDown (const juce::MouseEvent& event)
{
    // The event's own position is where the click happened; the pointer may have moved since.
    if (const auto mode = modeAt (event.getPosition()))
        parameters.getParameterAsValue (zerval::ids::mode) = *mode;

    repaint();
}

void ModeChooser::paint (juce::Graphics& g)
{
    g.setFont (font);
    paintedMode = currentModeValue();

    for (const auto& label : labels)
    {
        g.setColour (paintedMode == (float) label.mode ? juce::Colours::white : juce::Colours::grey);
        g.drawText (label.text, label.x, 0, boxWidth, boxHeight, juce::Justification::horizontallyCentred,
            true);
    }
}

void ModeChooser::refreshIfModeChanged()
{
    if (currentModeValue() != paintedMode)
        repaint();
}
