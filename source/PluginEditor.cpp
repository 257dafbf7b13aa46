#include "PluginEditor.h"

#include "params/ParameterIds.h"
#include "presets/FactoryPresets.h"
#include "settings/EditorSettings.h"
#include "settings/SettingsFileCheck.h"
#include "ui/DesktopScale.h"
#include "ui/FilmstripFrames.h"
#include "ui/Notice.h"
#include "ui/Pictures.h"

namespace
{
constexpr float uiFontHeight = 15.0f;
}

ZervalAudioProcessorEditor::ZervalAudioProcessorEditor (ZervalAudioProcessor& p)
    : AudioProcessorEditor (p)
    , modeChooser (p.getValueTreeState())
    , audioProcessor (p)
    , filterSection (*p.getValueTreeState().getRawParameterValue (zerval::ids::filterSection))
    , eqSection (*p.getValueTreeState().getRawParameterValue (zerval::ids::eqSection))
    , browser (p.getStateStore(), p.getPresetFolder(), *this)
    , header (p.getStateStore(), p.getPresetFolder(), *this)
{
    logo.setLogo (zerval::pictures::logo());
    logo.setDoubledLogoSource ([] { return zerval::pictures::logo (zerval::pictures::Set::doubled); });
    logo.setFont (juce::Font (uiFontHeight));
    modeChooser.setFont (juce::Font (uiFontHeight));

    // Each attachment sets its control from the parameter's current value at once.
    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
        sliderAttachments[(size_t) n - 1] = std::make_unique<SliderAttachment> (p.getValueTreeState(),
            zerval::ui::knobBindings[(size_t) n - 1].parameterId, panel.getKnob (n));

    for (int n = 1; n <= zerval::ui::numSwitches; ++n)
        buttonAttachments[(size_t) n - 1] = std::make_unique<ButtonAttachment> (p.getValueTreeState(),
            zerval::ui::switchBindings[(size_t) n - 1], panel.getSwitch (n));

    initProperties();

    applyScale();

    // A stored size within range is applied as it is; the aspect ratio only constrains
    // interactive resizing. The screen's size is in pixels, the editor's before its scale.
    const juce::Point<int> baseSize { baseWidthPixels, baseHeightPixels };
    const auto largest = zerval::settings::largestEditorSize (baseSize).toFloat() / appliedScale;
    const auto size = editorSettingsUsable
                          ? zerval::settings::readEditorSize (*properties.getUserSettings(), baseSize,
                              sizeForPercent (zerval::ui::EditorSizing::choices.front()), largest.toInt())
                          : baseSize;
    setSize (size.x, size.y);
    openingSize = size;

    addAndMakeVisible (panel);

    meterImage = zerval::pictures::meterStrip();
    meter.setImage (meterImage, zerval::ui::filmstripFrames);
    meter.setDoubledImageSource (
        [] { return zerval::pictures::meterStrip (zerval::pictures::Set::doubled); });
    addAndMakeVisible (meter);

    followSectionSwitches();
    startTimer (meterIntervalMs);

    // Back to front: panel, meter, the header strip and the preset browser (hidden until asked
    // for), then the logo and the mode chooser on top.
    header.setSizing (this);
    addAndMakeVisible (header);
    addAndMakeVisible (browser);
    browser.setVisible (false);

    addAndMakeVisible (logo);
    addAndMakeVisible (modeChooser);

    // The editor and everything in it wear the dark skin; Zerval's dialogs and menus carry their
    // own copy. The process-wide default look-and-feel is left alone: in a plug-in host it belongs
    // to the host and to any other Zerval editor. The stand-alone window is Zerval's own, so its
    // title bar takes the skin too (in place of the window's own skin).
    setLookAndFeel (&defaultSkin);

    if (audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (0))
        {
            window->setLookAndFeel (&defaultSkin);
            skinnedWindow = window;
        }

    constructed = true;
}

ZervalAudioProcessorEditor::~ZervalAudioProcessorEditor()
{
    // Opening and closing alone writes nothing (hosts and JUCE's LV2 helper open editors that
    // nobody looks at); a size the user chose is kept for next time.
    if (resizedSinceOpening && editorSettingsUsable)
        zerval::settings::storeEditorSize (*properties.getUserSettings(), { getWidth(), getHeight() });

    // Back to the framework's look, not to the stand-alone window's own skin.
    setLookAndFeel (nullptr);

    if (skinnedWindow != nullptr && &skinnedWindow->getLookAndFeel() == &defaultSkin)
        skinnedWindow->setLookAndFeel (nullptr);

    for (auto it = buttonAttachments.rbegin(); it != buttonAttachments.rend(); ++it)
        it->reset();

    for (auto it = sliderAttachments.rbegin(); it != sliderAttachments.rend(); ++it)
        it->reset();
}

void ZervalAudioProcessorEditor::initProperties()
{
    // A file the framework could not read safely is moved aside, and the editor opens at its
    // base size; if it cannot be moved, the file is neither read nor written.
    const auto options = zerval::settings::editorSettingsOptions();
    editorSettingsUsable = zerval::settings::setAsideIfUnreadable (options.getDefaultFile(),
        zerval::settings::maxEditorSettingsBytes)
                               .fileUsable();
    properties.setStorageParameters (options);
}

void ZervalAudioProcessorEditor::paint (juce::Graphics&) {}

void ZervalAudioProcessorEditor::resized()
{
    if (constructed && getLocalBounds().getBottomRight() != openingSize)
        resizedSinceOpening = true;

    constrainer.setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    setConstrainer (&constrainer);
    setResizable (true, true);

    const double rx = getWidth() / (double) baseWidth;
    const double ry = getHeight() / (double) baseHeight;
    const auto halfScale = juce::AffineTransform::scale ((float) (0.5 * rx), (float) (0.5 * ry));
    const auto fullScale = juce::AffineTransform::scale ((float) rx, (float) ry);

    // The panel, meter, header and browser live in a half-scale design space that starts 140
    // design units left of the editor's edge; the logo and mode chooser in the editor's own.
    panel.setBounds (-140, 80, 1704, 484);
    panel.setTransform (halfScale);

    meter.setBounds (643, 133, meter.getFrameWidth(), meter.getFrameHeight());
    meter.setTransform (halfScale);

    // The browser and the header strip share the panel's half-scale space.
    browser.setBounds (-140, 76, 1704, 484);
    browser.setTransform (halfScale);

    header.setBounds (-140, -2, 1704, 81);
    header.setTransform (halfScale);

    logo.setBounds (0, 0, 300, 33);
    logo.setTransform (fullScale);

    modeChooser.setBounds (300, 0, 300, 33);
    modeChooser.setTransform (fullScale);
}

void ZervalAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    applyScale();
}

void ZervalAudioProcessorEditor::applyScale()
{
    // The stand-alone app draws all its windows at the desktop's scale already; JUCE gives
    // plug-ins a scale of 1 whatever the desktop says, so they take it here.
    float scale = hostScale;

    if (hostScale == 1.0f && audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        scale = (float) zerval::ui::desktopScale();

    if (scale <= 0.0f || scale == appliedScale)
        return;

    appliedScale = scale;
    AudioProcessorEditor::setScaleFactor (scale);
}

juce::Point<int> ZervalAudioProcessorEditor::sizeForPercent (int percent) noexcept
{
    // Rounded half up, in integers: 75 % of 782 × 282 is 587 × 212.
    return { (baseWidthPixels * percent + 50) / 100, (baseHeightPixels * percent + 50) / 100 };
}

int ZervalAudioProcessorEditor::getSizePercent() const
{
    for (const int percent : choices)
        if (sizeForPercent (percent) == juce::Point<int> (getWidth(), getHeight()))
            return percent;

    return 0;
}

void ZervalAudioProcessorEditor::setSizePercent (int percent)
{
    const auto size = sizeForPercent (percent);
    setSize (size.x, size.y);
}

void ZervalAudioProcessorEditor::timerCallback()
{
    followSectionSwitches();
    meter.addToBuffer (audioProcessor.getMeterLevel().load (std::memory_order_relaxed));
    modeChooser.refreshIfModeChanged();
}

void ZervalAudioProcessorEditor::followSectionSwitches()
{
    // Host automation changes the switches on its own thread; the knobs follow here.
    const auto follow =
        [this] (const std::atomic<float>& sectionSwitch, int& applied, zerval::ui::EnabledBy group)
    {
        const int value = (int) sectionSwitch.load (std::memory_order_relaxed);

        if (value == applied)
            return false;

        applied = value;
        setKnobsEnabled (group, value != 0);
        return true;
    };

    const bool filterChanged =
        follow (filterSection, knobsFollowFilterSection, zerval::ui::EnabledBy::filterSection);
    const bool eqChanged = follow (eqSection, knobsFollowEqSection, zerval::ui::EnabledBy::eqSection);

    if (filterChanged || eqChanged)
        repaint();
}

void ZervalAudioProcessorEditor::setBrowserShown (bool shouldBeShown)
{
    if (shouldBeShown == browserShown)
        return;

    browserShown = shouldBeShown;
    auto& folder = audioProcessor.getPresetFolder();

    if (browserShown && folder.create().wasOk())
    {
        // A failed copy is tried again at the next opening; until then the user knows why the
        // factory presets are missing or incomplete.
        if (const auto installed = zerval::presets::installFactoryPresets (folder.get()); installed.failed())
            zerval::ui::showNotice ("Factory presets not copied", installed.getErrorMessage() + ".",
                getTopLevelComponent());
    }

    // A folder listed before is scanned again only if it changed since.
    if (browser.directoryList.getDirectory() != folder.get())
        browser.directoryList.setDirectory (folder.get());
    else
        browser.fileTree.refreshIfChanged();

    if (browserShown)
        animator.fadeIn (&browser, browserFadeMs);
    else
        animator.fadeOut (&browser, browserFadeMs);
}

void ZervalAudioProcessorEditor::setKnobsEnabled (zerval::ui::EnabledBy group, bool enabled)
{
    for (int n = 1; n <= zerval::ui::numKnobs; ++n)
        if (zerval::ui::knobBindings[(size_t) n - 1].enabledBy == group)
            panel.getKnob (n).setEnabled (enabled);
}
