/*
 * Paints browser rows, buttons, combo boxes, sliders and call-outs as flat shapes, using the
 * colours and the two pictures that the constructor installs. File rows go through drawPresetRow,
 * which layers tint, highlight, icon and name, while title bars are handed to the shared routine.
 * Two methods place child components instead of painting: the file browser layout, and the combo
 * box text position, which leaves free the strip at the right where drawComboBox puts its arrow.
 */
#include "skins/MorvekBrowserSkin.h"

#include "BinaryData.h"
#include "presets/PresetFiles.h"
#include "skins/SkinColours.h"
#include "skins/TitleBar.h"

namespace
{
// Row tints: a dark warm-grey diagonal gradient at alpha 64, laid once more at alpha 32 on
// folders so that they read a little darker than presets.
const juce::Colour rowTintStart = juce::Colour::fromRGBA (59, 55, 55, 64);
const juce::Colour rowTintEnd = juce::Colour::fromRGBA (105, 96, 96, 64);
constexpr juce::uint8 folderTintAlpha = 32;

// The name starts at this x whether or not a row has an icon, so names line up. The icon gets the
// column less 2 pixels on each side, 28 in all.
constexpr int iconColumnWidth = 32;
const juce::Colour sliderInk = juce::Colours::white.withAlpha ((juce::uint8) 0xb3);
const juce::Colour calloutFill (0x7f0c0c0c);
const juce::Colour calloutOutline (0xb30c0c0c);
} // namespace

MorvekBrowserSkin::MorvekBrowserSkin()
{
    zerval::applySkinColours (*this);

    waveImage = juce::ImageCache::getFromMemory (BinaryData::wave_png, BinaryData::wave_pngSize);
    folderImage = juce::ImageCache::getFromMemory (BinaryData::folder_png, BinaryData::folder_pngSize);
}

MorvekBrowserSkin::~MorvekBrowserSkin() = default;

void MorvekBrowserSkin::drawButtonBackground (juce::Graphics& g, juce::Button& button,
    const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto local = button.getLocalBounds().toFloat();
    // An 80 by 24 button gives a 79 by 23 rectangle starting at (0.5, 0.5). The clamps keep a
    // button without size from producing a negative width or height.
    const juce::Rectangle<float> bounds (local.getX() + 0.5f, local.getY() + 0.5f,
        juce::jmax (0.0f, local.getWidth() - 1.0f), juce::jmax (0.0f, local.getHeight() - 1.0f));

    // Passing true counts keyboard focus held by a child component as the button's own. Focus
    // shows as stronger saturation, and a disabled button is drawn at half its alpha.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Down is tested first because a pressed button is usually under the mouse too, and the
    // stronger contrast has to win.
    if (shouldDrawButtonAsDown)
        baseColour = baseColour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (0.05f);

    // Square corners whatever edges are connected.
    g.setColour (baseColour);
    g.fillRect (bounds);
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (bounds, 1.0f);
}

void MorvekBrowserSkin::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
    const juce::String&, juce::Image* icon, const juce::String&, const juce::String&, bool isDirectory,
    bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    const auto highlightId = juce::DirectoryContentsDisplayComponent::highlightColourId;
    // The display interface is not itself a Component, so the colour can be asked of the list only
    // after a cast. If the cast fails, the skin's own highlight colour is used.
    auto* listComponent = dynamic_cast<juce::Component*> (&dcc);
    const auto highlight =
        listComponent != nullptr ? listComponent->findColour (highlightId) : findColour (highlightId);
    // The framework's icon is never drawn. Only whether a valid one was passed matters, as that
    // decides if a file that is not a preset shows the wave.
    drawPresetRow (g, width, height, file, isDirectory, isItemSelected, highlight,
        icon != nullptr && icon->isValid());
}

void MorvekBrowserSkin::drawPresetRow (juce::Graphics& g, int width, int height, const juce::File& file,
    bool isDirectory, bool isItemSelected, juce::Colour highlight, bool frameworkIcon)
{
    // A one-pixel edge stays untinted, so neighbouring rows remain visibly apart: a 200 by 22 row
    // is tinted over 198 by 20.
    const juce::Rectangle<float> inner (1.0f, 1.0f, (float) juce::jmax (0, width - 2),
        (float) juce::jmax (0, height - 2));
    // The gradient runs corner to corner over the full row, not the inset rectangle. Both ends
    // take the given alpha, which replaces the one in the constants.
    const auto tint = [&] (juce::uint8 alpha)
    {
        g.setGradientFill (juce::ColourGradient (rowTintStart.withAlpha (alpha), 0.0f, 0.0f,
            rowTintEnd.withAlpha (alpha), (float) width, (float) height, false));
        g.fillRect (inner);
    };

    tint (rowTintStart.getAlpha());

    if (isDirectory)
        tint (folderTintAlpha);

    if (isItemSelected)
    {
        // The highlight covers the whole row, edge included, and lies over the tint. It must come
        // before the icon and the name, or it would cover them.
        g.setColour (highlight);
        g.fillAll();
    }

    // Folders always show the folder icon. A preset always shows the wave: on Linux the
    // framework has no file icons to pass, which would leave every preset without one. Other
    // files show the wave only when the framework passed an icon for them.
    const bool isPreset = file.hasFileExtension (zerval::presets::fileExtension);
    const juce::Image* shown =
        isDirectory ? &folderImage : (isPreset || frameworkIcon ? &waveImage : nullptr);

    if (shown != nullptr && shown->isValid())
    {
        g.setColour (juce::Colours::black); // opaque, whatever the fills above left behind
        // In a row 22 high the box is 28 by 18, so a 32 by 32 picture shrinks to 18 by 18. A
        // picture smaller than the box keeps its size.
        g.drawImageWithin (*shown, 2, 2, iconColumnWidth - 4, height - 4,
            juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    }

    // A folder has no extension to hide: "Live.2024" stays whole.
    const auto text = isDirectory ? file.getFileName() : file.getFileNameWithoutExtension();
    g.setColour (juce::Colours::lightgrey);
    g.setFont ((float) height * 0.7f);
    g.drawFittedText (text, iconColumnWidth, 0, width - iconColumnWidth, height,
        juce::Justification::centredLeft, 1, 0.0f);
}

juce::Button* MorvekBrowserSkin::createFileBrowserGoUpButton()
{
    // The button is returned as a raw pointer, and the file browser that asked for it takes
    // ownership.
    auto* goUpButton = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrowPath;
    // Y grows downwards, so a line from y 100 to y 0 points up. The shaft is 40 wide, and the head
    // is 100 wide and 50 long.
    arrowPath.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath arrowImage;
    arrowImage.setFill (goUpButton->findColour (juce::TextButton::textColourOffId));
    arrowImage.setPath (arrowPath);

    // The button makes its own copy of the drawable, so passing a local one is fine.
    goUpButton->setImages (&arrowImage);
    return goUpButton;
}

// For example, a browser of 440 by 310 has a content area of 400 by 300. The top row takes y 5 to
// 27 and leaves 278 below it. When saving, the name row takes 22 of that and the list area keeps
// 256; when opening, the list area has all 278.
void MorvekBrowserSkin::layoutFileBrowserComponent (juce::FileBrowserComponent& browserComp,
    juce::DirectoryContentsDisplayComponent* fileListComponent, juce::FilePreviewComponent* previewComp,
    juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    constexpr int left = 20, top = 5, rowHeight = 22, goUpWidth = 24, nameLabelWidth = 50;

    // The content area: 20 pixels in from the sides, 5 from top and bottom.
    auto contentW = juce::jmax (0, browserComp.getWidth() - 2 * left);
    const auto contentH = browserComp.getHeight() - 2 * top;

    // A top row for the path box and the go-up button; the rest below it.
    const auto topRowH = contentH <= 0 ? 0 : juce::jmin (contentH, rowHeight);
    const auto restY = top + topRowH;
    const auto restH = contentH >= rowHeight ? contentH - rowHeight : 0;

    // Limiting the margin to the content width keeps rowW from going negative in a very narrow
    // browser.
    const auto margin = juce::jmin (2, contentW);
    const auto rowX = left + margin;
    const auto rowW = contentW - margin;

    if (currentPathBox != nullptr)
    {
        // The 30 pixels are the go-up button's 24 and a gap of 6. The box is given bounds although
        // it is hidden.
        currentPathBox->setBounds (rowX, top, rowW - 30, topRowH);
        currentPathBox->setVisible (false);
    }

    if (goUpButton != nullptr)
        goUpButton->setBounds (rowX + rowW - goUpWidth, top, goUpWidth, topRowH);

    // Opening picks from the list alone; saving needs a name, in a row below the list.
    const bool needsName = browserComp.isSaveMode();
    const auto nameRowH = needsName ? juce::jmin (restH, rowHeight) : 0;
    const auto listH = restH - nameRowH;

    if (filenameBox != nullptr)
    {
        filenameBox->setVisible (needsName);

        // The 50 pixels to the left of the name box are kept for its label, whose text is set
        // below and emptied when no name is needed.
        if (needsName)
            filenameBox->setBounds (rowX + nameLabelWidth, restY + listH,
                juce::jmax (0, rowW - nameLabelWidth), nameRowH);
    }

    browserComp.setFilenameBoxLabel (needsName ? "Name:" : "");

    if (previewComp != nullptr)
    {
        // The preview takes the right third, and contentW shrinks with it so that the list below
        // ends where the preview starts: 400 becomes 267 beside a preview of 133.
        const auto previewW = contentW / 3;
        previewComp->setBounds (left + contentW - previewW, restY, previewW, listH);
        contentW -= previewW;
    }

    // The cast also gives null for a null pointer, so a browser without a list is skipped here.
    if (auto* list = dynamic_cast<juce::Component*> (fileListComponent))
        list->setBounds (left, restY + 2, juce::jmax (0, contentW), juce::jmax (0, listH - 4));
}

void MorvekBrowserSkin::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
    juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (0, width - 1),
                    (float) juce::jmax (0, height - 1)),
        1.0f);

    // The tip lies 10 pixels from the right edge and the arms reach 2 pixels to either side. The
    // label ends 14 pixels from that edge, so the arrow stays clear of the text.
    const auto cy = (float) (height / 2);
    juce::Path chevron;
    chevron.startNewSubPath ((float) width - 12.0f, cy - 2.0f);
    chevron.lineTo ((float) width - 10.0f, cy + 3.0f);
    chevron.lineTo ((float) width - 8.0f, cy - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (chevron, juce::PathStrokeType (2.0f));
}

void MorvekBrowserSkin::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void MorvekBrowserSkin::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // The smaller half-size less 4 pixels: an area of 60 by 40 gives a radius of 16.
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 4);
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (sliderInk);
    g.drawEllipse (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f, 1.0f);

    juce::Path pointer;
    // The pointer is built upright with its foot at the origin, because rotary angles count
    // clockwise from the top. It must be rotated before it is moved to the centre, or it would
    // swing around the component's corner.
    pointer.addRectangle (-0.5f, -radius, 1.0f, radius);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    g.fillPath (pointer);
}

int MorvekBrowserSkin::getSliderPopupPlacement (juce::Slider&) { return juce::BubbleComponent::below; }

void MorvekBrowserSkin::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w,
    int h, int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft)
{
    zerval::drawCentredTitleBar (*this, window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft,
        juce::Colours::black);
}

void MorvekBrowserSkin::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
    const juce::Path& path, juce::Image& cachedImage)
{
    // No shadow: the cached image stays clear.
    if (cachedImage.isNull())
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);

    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    // The fill is about half opaque, so what lies behind shows through. The outline is stroked
    // afterwards to stay visible on top of it.
    g.setColour (calloutFill);
    g.fillPath (path);

    g.setColour (calloutOutline);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
