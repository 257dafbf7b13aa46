#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded pictures, decoded through JUCE's image cache so that every user of a picture
    shares one decoded copy. */
namespace zerval::pictures
{
/** zervalbg.png, 1844 × 484. */
juce::Image background();

/** zervalknob<number>.png for knob number 1 … 14 (60 frames); a null image for other numbers. */
juce::Image knobStrip (int number);

/** zervalbutton<number>.png, the lit switch 1 … 8; a null image for other numbers. */
juce::Image switchPicture (int number);

/** zervalmeter.png, 60 frames of 295 × 165. */
juce::Image meterStrip();

/** qx.png, 57 × 57. */
juce::Image logo();

/** Decodes every picture above that the image cache does not hold yet, several at a time, so
        that the calls above find them decoded. Decoding is most of the cost of opening the first
        editor, and the pictures are independent of each other. */
void decodeAll();

/** Calls decodeAll when constructed: a member declared before the members that use pictures. */
struct Decoded
{
    Decoded() { decodeAll(); }
};
} // namespace zerval::pictures
