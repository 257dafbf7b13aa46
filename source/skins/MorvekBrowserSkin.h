#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark, square-cornered skin of everything around the control panel: the preset
    browser's rows, dialogs and their buttons and combo boxes, menus, message boxes, the file
    browser layout, call-out boxes and the stand-alone window's black title bar. */
class MorvekBrowserSkin : public juce::LookAndFeel_V4
{
public:
    MorvekBrowserSkin();
    ~MorvekBrowserSkin() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
        const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
        const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex,
        juce::DirectoryContentsDisplayComponent&) override;

    /** One row of the preset browser (and of the file browsers): the tinted row, the folder or
        wave icon, the name without its extension. Also drawFileBrowserRow's drawing. */
    void drawPresetRow (juce::Graphics&, int width, int height, const juce::File& file, bool isDirectory,
        bool isItemSelected, juce::Colour highlight, bool frameworkIcon = false);

    juce::Button* createFileBrowserGoUpButton() override;

    /** The list under a row with the go-up button. The path box is hidden, and so is the name
        box when a file is opened; a browser that saves shows the name box in a row of its own
        below the list. */
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
        juce::FilePreviewComponent*, juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox,
        juce::Button* goUpButton) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
        int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
        float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
        int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&,
        juce::Image& cachedImage) override;

private:
    juce::Image waveImage; ///< preset files: a light grey waveform, 32 × 32
    juce::Image folderImage; ///< folders: a light grey folder outline, 32 × 32

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvekBrowserSkin)
};
