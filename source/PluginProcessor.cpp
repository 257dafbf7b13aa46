#include "PluginProcessor.h"

#include "BinaryData.h"
#include "PluginEditor.h"
#include "dsp/LevelFollower.h"
#include "dsp/Saturation.h"
#include "params/ParameterIds.h"
#include "params/ParameterTable.h"
#include "state/StateBlobCheck.h"

#include <cstring>

namespace
{
constexpr float consoleInputTrim = 7.12719f;
constexpr float consoleOutputTrim = 6.35f;
constexpr float lowPassActiveBelowHz = 21700.0f;
constexpr float highPassActiveAboveHz = 51.0f;
constexpr double masterGainRampSeconds = 0.2;
constexpr size_t impulseResponseLength = 512;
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
    : parameters (*this, nullptr, "PARAMS", createParameterLayout())
    , raw (std::make_unique<RawParameters> (parameters))
    , bands { { { &lowPassFilter, {}, false }, { &highPassFilter, {}, false }, { &lowShelfFilter, {}, false },
          { &peakFilter1, {}, false }, { &peakFilter2, {}, false }, { &peakFilter3, {}, false },
          { &highShelfFilter, {}, false } } }
{
    for (auto& info : zerval::parameterTable())
        parameters.addParameterListener (info.id, this);

    using Conv = juce::dsp::Convolution;
    inputConvolution.loadImpulseResponse (BinaryData::cin_wav, (size_t) BinaryData::cin_wavSize,
        Conv::Stereo::yes, Conv::Trim::yes, impulseResponseLength, Conv::Normalise::yes);
    outputConvolution.loadImpulseResponse (BinaryData::cout_wav, (size_t) BinaryData::cout_wavSize,
        Conv::Stereo::yes, Conv::Trim::yes, impulseResponseLength, Conv::Normalise::yes);

    masterGain.setGainLinear (1.0f);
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
    if (parameterID == zerval::ids::filterSection)
        filterEnabled = (double) newValue;

    if (parameterID == zerval::ids::eqSection)
        eqEnabled = (double) newValue;

    if (parameterID == zerval::ids::masterGain)
        masterGainTarget.store (juce::Decibels::decibelsToGain (newValue));

    if (parameterID == zerval::ids::mode)
        currentMode.store ((int) newValue);
}

//==============================================================================
void ZervalAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = (float) sampleRate;
    preparedChannels = juce::jmax (1, getTotalNumOutputChannels());

    const juce::dsp::ProcessSpec processSpec { sampleRate,
        (juce::uint32) juce::jmax (1, maximumExpectedSamplesPerBlock), (juce::uint32) preparedChannels };

    for (auto& band : bands)
        band.stage->prepare (processSpec);

    // The convolution engine runs mono or stereo; further channels pass it by.
    auto convolutionProcessSpec = processSpec;
    convolutionProcessSpec.numChannels = juce::jmin (processSpec.numChannels, 2u);
    inputConvolution.prepare (convolutionProcessSpec);
    outputConvolution.prepare (convolutionProcessSpec);

    masterGain.setGainLinear (masterGainTarget.load());
    masterGain.prepare (processSpec);
    masterGain.setRampDurationSeconds (masterGainRampSeconds);

    bandCopyBuffer.setSize (preparedChannels, (int) processSpec.maximumBlockSize, true, true, true);
}

bool ZervalAudioProcessor::impulseResponsesInForce() const
{
    // Before its response arrives an engine holds a one-sample unit impulse.
    return inputConvolution.getCurrentIRSize() > 1 && outputConvolution.getCurrentIRSize() > 1;
}

bool ZervalAudioProcessor::prepareForOfflineRendering (double sampleRate, int maximumBlockSize)
{
    // Preparing a convolution first runs every load still queued for it, so once prepared the
    // responses are in force from the first sample, whatever the loader thread is doing.
    prepareToPlay (sampleRate, maximumBlockSize);
    return impulseResponsesInForce();
}

//==============================================================================
void ZervalAudioProcessor::installDesign (BandSlot& slot, const zerval::dsp::BandSettings& settings)
{
    if (slot.designed && slot.lastDesign == settings)
        return;

    const auto coefficients = zerval::dsp::designBand (settings);

    if (! zerval::dsp::isFinite (coefficients))
        return;

    *slot.stage->state = coefficients;
    slot.lastDesign = settings;
    slot.designed = true;
}

void ZervalAudioProcessor::updatefilter()
{
    using zerval::dsp::bandGainFactor;
    using zerval::dsp::FilterShape;
    using zerval::dsp::qForSwitch;

    const double rate = (double) currentSampleRate;

    if (rate <= 0.0)
        return;

    const float scale = 1.0f + raw->scaleGain->load();
    auto freq = [rate] (const std::atomic<float>* p)
    { return zerval::dsp::limitFrequencyForRate (p->load(), rate); };
    auto band = [&] (FilterShape shape, const std::atomic<float>* f, const std::atomic<float>* q,
                    const std::atomic<float>* gainDb)
    {
        return zerval::dsp::BandSettings { shape, freq (f), qForSwitch (q->load()),
            gainDb != nullptr ? bandGainFactor (gainDb->load(), scale) : 1.0f, rate };
    };

    const auto& r = *raw;
    installDesign (bands[0], band (FilterShape::lowPass, r.lowPassFreq, r.filterQ, nullptr));
    installDesign (bands[1], band (FilterShape::highPass, r.highPassFreq, r.filterQ, nullptr));
    installDesign (bands[2], band (FilterShape::lowShelf, r.lowShelfFreq, r.lowShelfQ, r.lowShelfGain));
    installDesign (bands[3], band (FilterShape::peak, r.band1Freq, r.band1Q, r.band1Gain));
    installDesign (bands[4], band (FilterShape::peak, r.band2Freq, r.band2Q, r.band2Gain));
    installDesign (bands[5], band (FilterShape::peak, r.band3Freq, r.band3Q, r.band3Gain));
    installDesign (bands[6], band (FilterShape::highShelf, r.highShelfFreq, r.highShelfQ, r.highShelfGain));
}

void ZervalAudioProcessor::runBand (FilterStage& stage, juce::dsp::AudioBlock<float>& block, int numSamples,
    float drive, bool shaped)
{
    juce::dsp::ProcessContextReplacing<float> context (block);

    if (! shaped)
    {
        stage.process (context);
        return;
    }

    // x + shape (F(x) − x) on the first two channels; further channels keep F(x).
    const int numShaped = juce::jmin ((int) block.getNumChannels(), 2, bandCopyBuffer.getNumChannels());
    const int n = juce::jmin (numSamples, bandCopyBuffer.getNumSamples());

    for (int ch = 0; ch < numShaped; ++ch)
        bandCopyBuffer.copyFrom (ch, 0, block.getChannelPointer ((size_t) ch), n);

    stage.process (context);

    for (int ch = 0; ch < numShaped; ++ch)
    {
        auto* out = block.getChannelPointer ((size_t) ch);
        const auto* dry = bandCopyBuffer.getReadPointer (ch);

        for (int i = 0; i < n; ++i)
        {
            const float contribution = out[i] - dry[i];
            out[i] = zerval::dsp::shapeSample (contribution, drive) + dry[i];
        }
    }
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
        buffer.clear (ch, 0, numSamples);

    const int numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);

    if (numChannels == 0 || numSamples == 0)
        return;

    const int mode = currentMode.load();
    const float drive = zerval::dsp::driveForMode (mode);
    const bool shaped = mode != 1;

    const float gainTarget = masterGainTarget.load();
    if (gainTarget != masterGain.getGainLinear())
        masterGain.setGainLinear (gainTarget);

    updatefilter();

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);
    juce::dsp::ProcessContextReplacing<float> context (block);
    auto convolutionBlock = block.getSubsetChannelBlock (0, (size_t) juce::jmin (numChannels, 2));
    juce::dsp::ProcessContextReplacing<float> convolutionContext (convolutionBlock);

    if (mode == 2)
    {
        inputConvolution.process (convolutionContext);
        block.multiplyBy (consoleInputTrim);
    }

    const auto& r = *raw;
    const bool filtersOn = isOn (r.filterSection);

    if (filtersOn && r.highPassFreq->load() > highPassActiveAboveHz)
        highPassFilter.process (context);

    if (isOn (r.eqSection))
        for (auto* stage : { &lowShelfFilter, &peakFilter1, &peakFilter2, &peakFilter3, &highShelfFilter })
            runBand (*stage, block, numSamples, drive, shaped);

    if (filtersOn && r.lowPassFreq->load() < lowPassActiveBelowHz)
        lowPassFilter.process (context);

    if (mode == 2)
    {
        outputConvolution.process (convolutionContext);
        block.multiplyBy (consoleOutputTrim);
    }

    masterGain.process (context);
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
    return juce::Result::ok();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ZervalAudioProcessor(); }
