#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

/** Three labels in the top bar that show and set the saturation mode (`dtype`). The chosen mode is
    white, the others grey. The order on screen is not the order of the values: "Console" (2) comes
    first, then "Classic" (0) and "Digital" (1). */
class ModeChooser : public juce::Component
{
public:
    struct Label
    {
        const char* text;
        int x;
        int mode;
    };

    static constexpr int boxWidth = 56;
    static constexpr int boxHeight = 42;
    static constexpr std::array<Label, 3> labels { { { "Console", 0, 2 }, { "Classic", 60, 0 },
        { "Digital", 120, 1 } } };

    explicit ModeChooser (juce::AudioProcessorValueTreeState& parameters);
    ~ModeChooser() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    void setFont (const juce::Font& newFont);

    /** The mode whose box holds a point (boxes 56 × 42 at x 0, 60 and 120); nothing between them. */
    static std::optional<int> modeAt (juce::Point<int> position) noexcept;

    /** Repaints if the mode changed since the last paint (a menu, a preset or the host changed it);
        cheap enough to call from a timer. */
    void refreshIfModeChanged();

private:
    float currentModeValue() const noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    const std::atomic<float>* modeParameter;
    juce::Font font { 15.0f };
    float paintedMode = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeChooser)
};
