#pragma once

#include "PluginProcessor.h"
#include "qxvumeter.h"
#include "skins/MorvekBrowserSkin.h"
#include "ui/BrowserToggle.h"
#include "ui/ControlBindings.h"
#include "ui/EditorSizing.h"
#include "ui/ModeChooser.h"
#include "ui/MorvekMenuHeader.h"
#include "ui/Pictures.h"
#include "ui/QX.h"
#include "ui/QXMIDIbrowser.h"
#include "ui/ZervalPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The window content: the control panel with its knobs and switches, the level meter, the logo
    and the mode chooser, laid out in a 782 × 282 design that scales with the window at a fixed
    aspect ratio. It attaches every control to its parameter; a 10 ms timer feeds the meter and
    enables and disables knobs as the FLTR and EQ switches change. It shows and hides the preset
    browser, and remembers a size the user chose (by dragging or from the header's Size menu) in
    Zerval.mod between runs.

    Inside a plug-in host it is drawn at the host's scale when the host gives one (VST3 content
    scale, LV2 ui:scaleFactor), else at the desktop's (Xft.dpi, GNOME's setting); the stand-alone
    app scales all its windows itself. */
class ZervalAudioProcessorEditor
    : public juce::AudioProcessorEditor
    , public zerval::ui::BrowserToggle
    , public zerval::ui::EditorSizing
    , private juce::Timer
{
public:
    static constexpr int baseWidthPixels = 782;
    static constexpr int baseHeightPixels = 282;
    static constexpr int meterIntervalMs = 10;
    static constexpr int browserFadeMs = 300;

    explicit ZervalAudioProcessorEditor (ZervalAudioProcessor&);
    ~ZervalAudioProcessorEditor() override;

    /** Draws nothing: the children cover the editor. */
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The scale a host asks for; 1 (what JUCE's wrappers pass when the host names none) leaves
        the desktop's scale in force. */
    void setScaleFactor (float newScale) override;

    /** The scale the editor is drawn at on top of its size: 1 in the stand-alone app. */
    float getDrawingScale() const noexcept { return appliedScale; }

    int getSizePercent() const override;
    void setSizePercent (int percent) override;

    /** The editor's size at a Size choice, in the units of its base size. */
    static juce::Point<int> sizeForPercent (int percent) noexcept;

    /** Points the settings file at Zerval.mod (see EditorSettings.h). */
    void initProperties();

    Zerval& getPanel() noexcept { return panel; }
    FilmstripMeter& getMeter() noexcept { return meter; }
    ModeChooser& getModeChooser() noexcept { return modeChooser; }
    QX& getLogo() noexcept { return logo; }
    QXMIDIbrowser& getBrowser() noexcept { return browser; }
    MorvekMenuHeader& getHeader() noexcept { return header; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }
    MorvekBrowserSkin& getDefaultSkin() noexcept { return defaultSkin; }

    bool isBrowserShown() const noexcept override { return browserShown; }

    /** Showing the browser first copies the factory presets the preset folder has never had (a
        host may open an editor nobody asked for, so this does not happen at construction). Either
        way the browser's folder listing is refreshed, so presets saved meanwhile are there, and
        the browser fades in or out. */
    void setBrowserShown (bool shouldBeShown) override;

private:
    void timerCallback() override;
    void followSectionSwitches();
    void setKnobsEnabled (zerval::ui::EnabledBy group, bool enabled);
    void applyScale();

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    zerval::pictures::Decoded picturesDecoded; // first: every member below finds its pictures decoded
    juce::ApplicationProperties properties;
    float baseWidth = (float) baseWidthPixels;
    float baseHeight = (float) baseHeightPixels;
    QX logo;
    ModeChooser modeChooser;
    ZervalAudioProcessor& audioProcessor;
    const std::atomic<float>& filterSection;
    const std::atomic<float>& eqSection;
    int knobsFollowFilterSection = -1, knobsFollowEqSection = -1; // the switch values last applied
    Zerval panel;
    juce::ComponentBoundsConstrainer constrainer;
    FilmstripMeter meter;
    juce::Image meterImage;

    // The preset browser, the header strip, the browser's fades and the skin that this editor,
    // its children and the stand-alone window's title bar wear.
    QXMIDIbrowser browser;
    MorvekMenuHeader header;
    juce::ComponentAnimator animator;
    bool browserShown = false;
    MorvekBrowserSkin defaultSkin;
    juce::Component::SafePointer<juce::Component> skinnedWindow;

    // Zerval.mod is written only when the size changed after opening.
    juce::Point<int> openingSize;
    bool constructed = false;
    bool resizedSinceOpening = false;
    bool editorSettingsUsable = true;

    float hostScale = 1.0f;
    float appliedScale = 1.0f;

    // Declared after the controls' owner so that they go first; an array destroys its elements last
    // to first, and the switch attachments go before the knob attachments.
    std::array<std::unique_ptr<SliderAttachment>, zerval::ui::numKnobs> sliderAttachments;
    std::array<std::unique_ptr<ButtonAttachment>, zerval::ui::numSwitches> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZervalAudioProcessorEditor)
};
