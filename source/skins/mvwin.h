#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The stand-alone window's skin (see zerval::standalone::WindowSkin): the shared dark colours
    and a title bar in the scheme's window background colour with the title centred. The editor
    replaces it on the window with its own skin while it exists. */
class mvwin : public juce::LookAndFeel_V4
{
public:
    mvwin();
    ~mvwin() override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
        int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (mvwin)
};
