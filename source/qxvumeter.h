#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The level meter: one frame of a vertical filmstrip, chosen from the readings it is fed.
    Every fourth reading takes the peak of the last four, compresses it with a fourth root and
    shows the matching frame. Paint-only: it knows nothing of the processor. */
class FilmstripMeter : public juce::Component
{
public:
    FilmstripMeter();
    ~FilmstripMeter() override;

    /** Draws the current frame at (0, 0), 1:1, or the same frame of the doubled strip where the
        screen has the pixels for it. */
    void paint (juce::Graphics&) override;
    void resized() override {}

    /** Takes the strip and its frame count (at least 1), sizes the meter to one frame and shows
        frame 0. */
    void setImage (const juce::Image& strip, int frames);

    /** Where the strip at twice its size comes from, asked the first time it is needed. */
    void setDoubledImageSource (std::function<juce::Image()> source);

    /** Collects one reading; the fourth one since the last update shows a new frame. */
    void addToBuffer (float reading);

    /** Shows the frame for a position 0 … 1. */
    void updateFrame (float position);

    int getFrameIndex() const noexcept { return frameIndex; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    /** The position of the last update (after the fourth root); 0 while readings are collected. */
    float getLevel() const noexcept { return level; }

private:
    juce::Array<float> readings;
    int bufferLimit = 3;
    int frameIndex = 0;
    int numFrames = 0;
    int sourceX = 0;
    int sourceY = 0;
    int frameHeight = 0;
    int frameWidth = 0;
    float level = 0.0f;
    juce::Image filmstrip;
    juce::Image doubledFilmstrip;
    std::function<juce::Image()> doubledSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripMeter)
};
