/*
 * Turns a stream of readings into a vertical offset into a filmstrip. addToBuffer gathers
 * readings, and the fourth hands their peak's position to updateFrame, which moves sourceY; paint
 * then copies the frame found there. setImage has to come first, because the frame count and frame
 * size are zero until it runs.
 */
#include "qxvumeter.h"

#include "ui/FilmstripFrames.h"
#include "ui/Pictures.h"

FilmstripMeter::FilmstripMeter()
{
    // The buffer never holds more than bufferLimit + 1 readings: reserve them now so that feeding
    // the meter never allocates.
    readings.ensureStorageAllocated (bufferLimit + 1);
}

FilmstripMeter::~FilmstripMeter() = default;

void FilmstripMeter::setImage (const juce::Image& strip, int frames)
{
    jassert (frames >= 1);
    filmstrip = strip;
    numFrames = juce::jmax (1, frames);
    frameWidth = filmstrip.getWidth();
    // Integer division: a strip 100 pixels high with 3 frames gives 33, and the last row is never
    // shown.
    frameHeight = filmstrip.getHeight() / numFrames;
    setSize (frameWidth, frameHeight);
    updateFrame (0.0f);
    // updateFrame repaints only when sourceY changes, so a new strip already at frame 0 needs this
    // call.
    repaint();
}

void FilmstripMeter::addToBuffer (float reading)
{
    level = 0.0f;
    readings.add (reading);

    if (readings.size() <= bufferLimit)
        return;

    const float peak = zerval::ui::peakOfReadings (readings.begin(), readings.size());
    // clearQuick keeps the storage reserved in the constructor.
    readings.clearQuick();

    level = zerval::ui::meterPositionForPeak (peak);
    updateFrame (level);
}

void FilmstripMeter::updateFrame (float position)
{
    sourceX = 0;
    frameIndex = zerval::ui::meterFrameForPosition (position, numFrames);
    const int newSourceY = frameIndex * frameHeight;

    // A reading that lands on the frame already shown needs no repaint; a silent meter costs nothing.
    if (newSourceY != sourceY)
    {
        sourceY = newSourceY;
        repaint();
    }
}

void FilmstripMeter::setDoubledImageSource (std::function<juce::Image()> source)
{
    doubledSource = std::move (source);
    // Dropping the cached strip makes the next paint that wants it ask the new source.
    doubledFilmstrip = {};
}

void FilmstripMeter::paint (juce::Graphics& g)
{
    if (doubledSource != nullptr && zerval::pictures::wantsDoubledSet (g))
    {
        if (doubledFilmstrip.isNull())
            doubledFilmstrip = doubledSource();

        // A null image falls through to the normal strip, and the source is asked again at the
        // next such paint.
        if (doubledFilmstrip.isValid())
        {
            const juce::Rectangle<int> frame { 0, 0, frameWidth, frameHeight };
            zerval::pictures::drawPicture (g, doubledFilmstrip, zerval::pictures::Set::doubled, frame,
                frame.withPosition (sourceX, sourceY));
            return;
        }
    }

    g.drawImage (filmstrip, 0, 0, frameWidth, frameHeight, sourceX, sourceY, frameWidth, frameHeight);
}
