/*
 * Helpers the hosting tests share: plug-in state, parameters by name, test signals, block plans
 * and message pumping. State has two layers: the plug-in's blob, which is PARAMS XML in JUCE's
 * binary form, and the host's state around it, XML for VST3 and Turtle text for LV2. stateBlob()
 * makes a blob, restoreState() wraps it and hands it to the plug-in, savedState() unwraps it again
 * and valuesInBlob() reads its values. The random generators have fixed seeds, so signals and
 * plans repeat from run to run.
 */
#include "HostSupport.h"

#include "params/ParameterTable.h"

namespace juce
{
// The host shares the plug-in's JUCE build, which has no modal loops (runDispatchLoopUntil), and
// runDispatchLoop never clears its quit flag: this is what both run on.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zerval::host
{
namespace
{
    // The ID has to be in the parameter table: the result is dereferenced, and jassert checks it
    // in debug builds only.
    const ParameterInfo& infoFor (const juce::String& id)
    {
        const auto* info = findParameter (id);
        jassert (info != nullptr);
        return *info;
    }

    /** The LV2 state property that carries the plug-in's own blob, as JUCE's base-64 text. */
    juce::String stateStringKey() { return juce::String (ZERVAL_LV2_URI) + ":StateString>"; }

    // The range between the next two double quotes after the key, without the quotes: for the key
    // k> in the text k> "ab" it is 4 to 6. It is empty when the key or a quote is missing. A quote
    // inside the value would end it early, but base-64 text has none.
    juce::Range<int> quotedValueAfter (const juce::String& text, const juce::String& key)
    {
        const int keyAt = text.indexOf (key);

        if (keyAt < 0)
            return {};

        const int open = text.indexOfChar (keyAt + key.length(), '"');
        const int close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
        return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
    }

    /** An LV2 host's saved state with the control port `symbol` at `value`. */
    juce::String withPortValue (const juce::String& hostState, const juce::String& symbol, float value)
    {
        // The symbol is matched with its quotes, so that a name does not match a longer one that
        // starts the same way. The value taken is the first one after the symbol. A symbol without
        // a port leaves the text as it was.
        const int at = hostState.indexOf ("lv2:symbol \"" + symbol + "\"");
        const int valueAt = at < 0 ? -1 : hostState.indexOf (at, "pset:value ");

        if (valueAt < 0)
            return hostState;

        const int start = valueAt + juce::String ("pset:value ").length();
        int end = start;

        // Steps over the old number, sign and exponent included: in "-1.5e-3 ;" it stops at the
        // space.
        while (end < hostState.length() && juce::String ("0123456789.-+eE").containsChar (hostState[end]))
            ++end;

        return hostState.replaceSection (start, end - start, juce::String (value, 9));
    }
} // namespace

// Writes an entry for each parameter in the table, with its default unless the settings name it.
// If they name an ID twice, the later value wins; an ID that is not in the table has no effect.
juce::MemoryBlock stateBlob (const Settings& settings)
{
    juce::XmlElement xml ("PARAMS");

    for (auto& info : parameterTable())
    {
        float value = effectiveDefault (info);

        for (auto& s : settings)
            if (juce::String (info.id) == s.id)
                value = s.value;

        auto* param = xml.createNewChildElement ("PARAM");
        param->setAttribute ("id", info.id);
        param->setAttribute ("value", value);
    }

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// withPortValues matters for LV2 alone: it decides whether the control ports in the host's text
// are set to the blob's values as well, or keep the ones they have now.
void restoreState (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& blob,
    bool withPortValues)
{
    if (format == Format::vst3)
    {
        // JUCE's VST3 host keeps the component's state (our blob) as base-64 text in its own XML.
        juce::XmlElement state ("VST3PluginState");
        // JUCE's base-64 text is its own variant, a byte count and a dot before the data, so it
        // has to be read back with fromBase64Encoding(), as savedState() does.
        state.createNewChildElement ("IComponent")->addTextElement (blob.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (state, hostState);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
        return;
    }

    restoreLv2StateString (plugin, blob.toBase64Encoding(), withPortValues ? &blob : nullptr);
}

// Uses the host's current state as a template and replaces only the blob's text in it. The string
// goes in as it is, with no check that it decodes to a blob.
void restoreLv2StateString (juce::AudioPluginInstance& plugin, const juce::String& stateString,
    const juce::MemoryBlock* portValuesFrom)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto text = hostState.toString();
    const auto range = quotedValueAfter (text, stateStringKey());
    // The template must already hold a blob: with an empty range the string would be inserted, not
    // swapped for the old one.
    jassert (! range.isEmpty());

    // Done before the port values, because changing those can shift the text and the range would
    // no longer fit.
    text = text.replaceSection (range.getStart(), range.getLength(), stateString);

    // The host keeps the plug-in's control ports beside its state, with the values it saved
    // together with it.
    if (portValuesFrom != nullptr)
        for (auto& [id, value] : valuesInBlob (*portValuesFrom))
            text = withPortValue (text, id, value);

    plugin.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

// The way back from restoreState(): asks the host for its state and takes the plug-in's blob out
// of it. For VST3 the blob stays empty if the XML or its IComponent element is missing.
juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin, Format format)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    juce::MemoryBlock blob;

    if (format == Format::vst3)
    {
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                blob.fromBase64Encoding (component->getAllSubText());

        return blob;
    }

    const auto text = state.toString();
    const auto range = quotedValueAfter (text, stateStringKey());
    blob.fromBase64Encoding (text.substring (range.getStart(), range.getEnd()));
    return blob;
}

// Gives an empty map for a blob that does not hold JUCE's binary XML. An entry without a value
// reads as 0, and of two entries with the same ID the later one counts.
std::map<juce::String, float> valuesInBlob (const juce::MemoryBlock& blob)
{
    std::map<juce::String, float> values;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");

    return values;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // Compares the names the host shows, as its parameter objects are not looked up by the
    // plug-in's IDs. The generous length limit keeps names from being cut short before the
    // comparison.
    for (auto* param : plugin.getParameters())
        if (param->getName (1024) == name)
            return param;

    return nullptr;
}

float hostNormalised (Format format, const juce::String& id, float value)
{
    const auto& info = infoFor (id);

    if (format == Format::vst3)
        return makeRange (info).convertTo0to1 (value);

    // LV2 control ports carry plain values, which the host maps in a straight line between minimum
    // and maximum, whatever curve makeRange() has. In a range of 20 to 20000, a value of 1000
    // becomes 980 / 19980, about 0.049.
    return (value - info.minimum) / (info.maximum - info.minimum);
}

void setThroughHost (juce::AudioPluginInstance& plugin, Format format, const juce::String& id, float value)
{
    if (auto* param = parameterNamed (plugin, infoFor (id).name))
        param->setValueNotifyingHost (hostNormalised (format, id, value));
    else
        jassertfalse;
}

// A tone plus noise, with a different tone in each channel so that swapped or merged channels can
// be told apart. Tone and noise each lie within -1 to 1, so half their sum stays within the
// amplitude.
juce::AudioBuffer<float> testSignal (int numSamples, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (20261216);
    const double tones[] = { 97.0, 3150.0 };

    // One generator fills the left channel first and then the right. The right channel's noise
    // therefore depends on numSamples: a longer signal does not begin with the samples of a
    // shorter one there.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * tones[ch] * i / sampleRate;
            const float tone = (float) std::sin (phase);
            const float noise = random.nextFloat() * 2.0f - 1.0f;
            buffer.setSample (ch, i, amplitude * 0.5f * (tone + noise));
        }

    return buffer;
}

juce::AudioBuffer<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // The phase comes from the sample index in double precision and is not summed up, so no
        // rounding error builds up over a long signal.
        const auto value =
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }

    return buffer;
}

const char* patternName (Pattern pattern)
{
    switch (pattern)
    {
        case Pattern::fixed: return "fixed";
        case Pattern::random: return "random";
        case Pattern::oversize: return "oversize";
    }

    return "";
}

// Splits a run into block sizes of at most preparedSize. 1200 samples give 512, 512 and 176 for
// the fixed pattern and a single block of 1200 for the oversize one. A total of 0 gives no blocks.
BlockPlan planBlocks (Pattern pattern, int totalSamples)
{
    BlockPlan plan { pattern == Pattern::oversize ? 4099 : 512, {} };
    juce::Random random (4242);

    for (int done = 0; done < totalSamples;)
    {
        int size = plan.preparedSize;

        if (pattern == Pattern::random)
            size = 1 + random.nextInt (plan.preparedSize);

        size = juce::jmin (size, totalSamples - done);
        plan.sizes.push_back (size);
        done += size;
    }

    return plan;
}

// Runs a copy of the input through the plug-in, each block being a view into that copy. The sizes
// must not add up to more than the input's length; samples after their sum come back unprocessed.
juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
    const std::vector<int>& sizes)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    int start = 0;

    for (int size : sizes)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
            size);
        plugin.processBlock (block, midi);
        // Events the plug-in may have put out must not go into the next block as input.
        midi.clear();
        start += size;
    }

    return output;
}

float peak (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    float result = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        result = juce::jmax (result, buffer.getMagnitude (ch, start, numSamples));

    return result;
}

// False for NaN as well as infinity. Comparisons with NaN are false, so a check of levels alone
// could miss it.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

// Runs queued messages until the time is up, sleeping a millisecond whenever the queue is empty so
// that it does not spin. A message that takes long can make the call overrun, as the clock is read
// only between messages.
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace zerval::host
