#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded pictures, decoded through JUCE's image cache so that every user of a picture
    shares one decoded copy.

    Each picture the editor draws comes in two sets: the standard one, and one at twice its size
    for screens where the editor covers more pixels than the standard set has (a 200 % desktop
    with the editor at 150 % or 200 %). A picture of the double set is decoded only when it is
    first asked for, so an editor that never needs one holds none. */
namespace zerval::pictures
{
enum class Set
{
    standard,
    doubled // twice the size in each direction
};

/** zervalbg.png, 1844 × 484 (3688 × 968 doubled). */
juce::Image background (Set = Set::standard);

/** zervalknob<number>.png for knob number 1 … 14 (60 frames); a null image for other numbers. */
juce::Image knobStrip (int number, Set = Set::standard);

/** zervalbutton<number>.png, the lit switch 1 … 8; a null image for other numbers. */
juce::Image switchPicture (int number, Set = Set::standard);

/** zervalmeter.png, 60 frames of 295 × 165. */
juce::Image meterStrip (Set = Set::standard);

/** qx.png, 57 × 57. */
juce::Image logo (Set = Set::standard);

/** menupresets.png, the header artwork, 504 × 122. */
juce::Image headerArtwork (Set = Set::standard);

/** True when a picture of the standard set, drawn into this context at `pictureScale` times its
        own size, would cover more pixels than it has: the doubled set is the one to draw. */
bool wantsDoubledSet (const juce::Graphics& g, float pictureScale = 1.0f);

/** Draws a picture of either set into the area a standard-set source rectangle would fill: a
        doubled picture's source rectangle is twice the given one. */
void drawPicture (juce::Graphics& g, const juce::Image& picture, Set set, juce::Rectangle<int> destination,
    juce::Rectangle<int> standardSource);

/** Decodes every picture of the standard set that the image cache does not hold yet, several at
        a time, so that the calls above find them decoded. Decoding is most of the cost of opening
        the first editor, and the pictures are independent of each other. The doubled set is left
        to the first drawing that needs it. */
void decodeAll();

/** Calls decodeAll when constructed: a member declared before the members that use pictures. */
struct Decoded
{
    Decoded() { decodeAll(); }
};
} // namespace zerval::pictures
