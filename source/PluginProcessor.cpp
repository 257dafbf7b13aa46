#include "PluginProcessor.h"

#include "ConsoleResponseCapture.h"
#include "PluginEditor.h"
#include "dsp/LevelFollower.h"
#include "params/ParameterIds.h"
#include "params/ParameterTable.h"
#include "state/StateBlobCheck.h"

#include <cstring>

namespace
{
constexpr float lowPassActiveBelowHz = 21700.0f;
constexpr float highPassActiveAboveHz = 51.0f;
constexpr int stateBlobMagic = 0x21324356;

bool isOn (const std::atomic<float>* rawSwitch) noexcept { return rawSwitch->load() == 1.0f; }
} // namespace

/** Pointers to the raw parameter values the audio thread reads, looked up once. */
struct ZervalAudioProcessor::RawParameters
{
    explicit RawParameters (juce::AudioProcessorValueTreeState& apvts)
    {
        auto get = [&apvts] (const char* id)
        {
            auto* p = apvts.getRawParameterValue (id);
            jassert (p != nullptr);
            return p;
        };

        namespace ids = zerval::ids;
        lowPassFreq = get (ids::lowPassFreq);
        highPassFreq = get (ids::highPassFreq);
        lowShelfFreq = get (ids::lowShelfFreq);
        band1Freq = get (ids::band1Freq);
        band2Freq = get (ids::band2Freq);
        band3Freq = get (ids::band3Freq);
        highShelfFreq = get (ids::highShelfFreq);
        lowShelfGain = get (ids::lowShelfGain);
        band1Gain = get (ids::band1Gain);
        band2Gain = get (ids::band2Gain);
        band3Gain = get (ids::band3Gain);
        highShelfGain = get (ids::highShelfGain);
        scaleGain = get (ids::scaleGain);
        filterQ = get (ids::filterQ);
        lowShelfQ = get (ids::lowShelfQ);
        band1Q = get (ids::band1Q);
        band2Q = get (ids::band2Q);
        band3Q = get (ids::band3Q);
        highShelfQ = get (ids::highShelfQ);
        filterSection = get (ids::filterSection);
        eqSection = get (ids::eqSection);
    }

    std::atomic<float>*lowPassFreq, *highPassFreq, *lowShelfFreq, *band1Freq, *band2Freq, *band3Freq,
        *highShelfFreq;
    std::atomic<float>*lowShelfGain, *band1Gain, *band2Gain, *band3Gain, *highShelfGain, *scaleGain;
    std::atomic<float>*filterQ, *lowShelfQ, *band1Q, *band2Q, *band3Q, *highShelfQ;
    std::atomic<float>*filterSection, *eqSection;
};

//==============================================================================
ZervalAudioProcessor::ZervalAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMS", createParameterLayout())
    , raw (std::make_unique<RawParameters> (parameters))
{
    for (auto& info : zerval::parameterTable())
        parameters.addParameterListener (info.id, this);
}

ZervalAudioProcessor::~ZervalAudioProcessor()
{
    // A window must never keep a skin that is about to go.
    if (skinnedWindow != nullptr && &skinnedWindow->getLookAndFeel() == &windowSkin)
        skinnedWindow->setLookAndFeel (nullptr);

    for (auto& info : zerval::parameterTable())
        parameters.removeParameterListener (info.id, this);
}

const juce::String ZervalAudioProcessor::getName() const { return "Zerval"; }

juce::AudioProcessorValueTreeState::ParameterLayout ZervalAudioProcessor::createParameterLayout()
{
    auto params = zerval::makeParameters();
    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}

//==============================================================================
void ZervalAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Hosts call this on their audio thread under automation, so the switches go through atomics;
    // the Values that the editor observes follow on the message thread.
    if (parameterID == zerval::ids::filterSection)
        filterSectionMirror.store ((int) newValue);

    if (parameterID == zerval::ids::eqSection)
        eqSectionMirror.store ((int) newValue);

    if (parameterID == zerval::ids::filterSection || parameterID == zerval::ids::eqSection)
        if (juce::MessageManager::existsAndIsCurrentThread())
            publishSectionSwitches();

    if (parameterID == zerval::ids::masterGain)
        masterGainTarget.store (juce::Decibels::decibelsToGain (newValue));

    if (parameterID == zerval::ids::mode)
        currentMode.store ((int) newValue);
}

//==============================================================================
void ZervalAudioProcessor::publishSectionSwitches()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto publish = [] (juce::Value& value, int mirrored)
    {
        if ((double) value.getValue() != (double) mirrored || ! value.getValue().isDouble())
            value = (double) mirrored;
    };

    publish (filterEnabled, filterSectionMirror.load());
    publish (eqEnabled, eqSectionMirror.load());
}

//==============================================================================
void ZervalAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = (float) sampleRate;
    preparedChannels = juce::jmax (1, getTotalNumOutputChannels());
    engine.prepare (sampleRate, preparedChannels, *zerval::consoleResponsesFor (sampleRate));
}

void ZervalAudioProcessor::reset() { engine.reset(); }

bool ZervalAudioProcessor::impulseResponsesInForce() const { return engine.getSampleRate() > 0.0; }

bool ZervalAudioProcessor::prepareForOfflineRendering (double sampleRate, int maximumBlockSize)
{
    // The engine takes its console responses in prepareToPlay, so they apply from the first sample.
    prepareToPlay (sampleRate, maximumBlockSize);
    return impulseResponsesInForce();
}

//==============================================================================
void ZervalAudioProcessor::updatefilter()
{
    using zerval::dsp::bandGainFactor;
    using zerval::dsp::FilterShape;
    using zerval::dsp::qForSwitch;

    const double rate = (double) currentSampleRate;
    const auto& r = *raw;
    const float scale = 1.0f + r.scaleGain->load();

    auto band = [&] (FilterShape shape, const std::atomic<float>* f, const std::atomic<float>* q,
                    const std::atomic<float>* gainDb)
    {
        return zerval::dsp::BandSettings { shape, zerval::dsp::limitFrequencyForRate (f->load(), rate),
            qForSwitch (q->load()), gainDb != nullptr ? bandGainFactor (gainDb->load(), scale) : 1.0f, rate };
    };

    zerval::dsp::EngineSettings settings;
    namespace s = zerval::dsp;
    settings.bands[s::highPassSection] = band (FilterShape::highPass, r.highPassFreq, r.filterQ, nullptr);
    settings.bands[s::lowShelfSection] =
        band (FilterShape::lowShelf, r.lowShelfFreq, r.lowShelfQ, r.lowShelfGain);
    settings.bands[s::peak1Section] = band (FilterShape::peak, r.band1Freq, r.band1Q, r.band1Gain);
    settings.bands[s::peak2Section] = band (FilterShape::peak, r.band2Freq, r.band2Q, r.band2Gain);
    settings.bands[s::peak3Section] = band (FilterShape::peak, r.band3Freq, r.band3Q, r.band3Gain);
    settings.bands[s::highShelfSection] =
        band (FilterShape::highShelf, r.highShelfFreq, r.highShelfQ, r.highShelfGain);
    settings.bands[s::lowPassSection] = band (FilterShape::lowPass, r.lowPassFreq, r.filterQ, nullptr);

    const bool filtersOn = isOn (r.filterSection);
    settings.topology.mode = (zerval::dsp::Mode) juce::jlimit (0, 2, currentMode.load());
    settings.topology.highPass = filtersOn && r.highPassFreq->load() > highPassActiveAboveHz;
    settings.topology.eq = isOn (r.eqSection);
    settings.topology.lowPass = filtersOn && r.lowPassFreq->load() < lowPassActiveBelowHz;
    settings.masterGain = masterGainTarget.load();

    engine.setSettings (settings);
}

void ZervalAudioProcessor::measureLevel (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    const int numSamples = buffer.getNumSamples();
    float peak = 0.0f;

    for (int ch = 0; ch < juce::jmin (numChannels, 2); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, numSamples));

    peakLevel = peak;
    smoothedLevel = zerval::dsp::nextSmoothedLevel (smoothedLevel, peakLevel);
    peakLevel = smoothedLevel;
    meterLevel.store (zerval::dsp::meterValueForLevel (smoothedLevel));
}

void ZervalAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        if (ch < buffer.getNumChannels())
            buffer.clear (ch, 0, numSamples);

    const int numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);

    if (numChannels == 0 || numSamples == 0)
        return;

    if (gainJumpPending.exchange (false))
        engine.jumpGainToTarget();

    updatefilter();
    engine.process (buffer.getArrayOfWritePointers(), numChannels, numSamples);
    measureLevel (buffer, numChannels);
}

//==============================================================================
void ZervalAudioProcessor::applyWindowSkin()
{
    if (wrapperType != wrapperType_Standalone || juce::TopLevelWindow::getNumTopLevelWindows() != 1)
        return;

    if (auto* window = juce::TopLevelWindow::getTopLevelWindow (0))
    {
        window->setLookAndFeel (&windowSkin);
        skinnedWindow = window;
    }
}

juce::AudioProcessorEditor* ZervalAudioProcessor::createEditor()
{
    applyWindowSkin();
    return new ZervalAudioProcessorEditor (*this);
}

void ZervalAudioProcessor::writeStateBlob (const juce::XmlElement& xml, juce::MemoryBlock& destData)
{
    const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto length = text.getNumBytesAsUTF8();

    destData.setSize (length + 9, false);
    auto* bytes = static_cast<char*> (destData.getData());
    const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) stateBlobMagic);
    const auto size = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
    std::memcpy (bytes, &magic, 4);
    std::memcpy (bytes + 4, &size, 4);
    text.copyToUTF8 (bytes + 8, length + 1);
}

void ZervalAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        writeStateBlob (*xml, destData);
}

void ZervalAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host or the stand-alone wrapper has nowhere to show why a blob was refused; the
    // current state simply stays.
    if (sizeInBytes > 0)
        restoreState (data, (size_t) sizeInBytes);
}

juce::Result ZervalAudioProcessor::restoreState (const void* data, size_t sizeInBytes)
{
    const auto checked =
        zerval::state::checkStateBlob (data, sizeInBytes, parameters.state.getType().toString());

    if (checked.xml == nullptr)
        return juce::Result::fail (checked.error);

    parameters.replaceState (juce::ValueTree::fromXml (*checked.xml));

    // A restored project starts at its own master gain, not on a ramp from the previous one.
    gainJumpPending.store (true);
    return juce::Result::ok();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ZervalAudioProcessor(); }
