// libFuzzer target: stored states and presets as they reach the state store, and the engine that
// runs whatever they set. Each input is also tried as the state string an LV2 host restores
// (through the check the LV2 wrapper makes before decoding), as the state a VST3 host restores
// (through the split of the VST3 wrapper's private part) and as the factory installer's record
// of copied presets (Factory/.installed, which anyone who can write into a shared preset folder
// can plant).

#include "ConsoleResponseCapture.h"
#include "FuzzSupport.h"
#include "dsp/ControlMapping.h"
#include "dsp/Engine.h"
#include "params/ControlReader.h"
#include "params/ParameterTable.h"
#include "presets/FactoryPresets.h"
#include "state/Lv2StateText.h"
#include "state/StateBlobCheck.h"
#include "state/StateStore.h"
#include "vst3/Vst3StateParts.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 64;
constexpr double sampleRate = 48000.0;

/** Zerval's parameters in the tree a host keeps, with no plug-in around them. */
class ParameterHost : public juce::AudioProcessor
{
public:
    ParameterHost()
        : parameters (*this, nullptr, "PARAMS", layout())
    {
    }

    juce::AudioProcessorValueTreeState parameters;
    zerval::state::StateStore store { parameters };
    zerval::ControlReader controls { parameters };

    const juce::String getName() const override { return "state fuzzer"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        auto params = zerval::makeParameters();
        return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
    }
};

ParameterHost& host()
{
    static auto* h = new ParameterHost();
    return *h;
}

zerval::dsp::Engine& engine()
{
    static auto* e = []
    {
        auto* created = new zerval::dsp::Engine();
        created->prepare (sampleRate, 2, *zerval::consoleResponsesFor (sampleRate));
        return created;
    }();
    return *e;
}
} // namespace

namespace
{
/** A preset folder in memory-backed storage where it can (the installer flushes what it writes),
    with every factory preset copied once. */
const juce::File& presetFolder()
{
    static const juce::File folder = []
    {
        const juce::File shm ("/dev/shm");
        const auto base =
            shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto created = base.getNonexistentChildFile ("zerval-state-fuzzer", {}, false);
        created.createDirectory();

        if (zerval::presets::installFactoryPresets (created).failed())
            __builtin_trap();

        return created;
    }();
    return folder;
}

/** The state string path of the LV2 wrapper: a string the check accepts decodes to exactly the
    size it names, and whatever it decodes to goes through the state store like any state. */
void tryAsLv2StateString (const uint8_t* data, size_t size, zerval::state::StateStore& store)
{
    const auto* text = reinterpret_cast<const char*> (data);
    const bool accepted = zerval::state::checkLv2StateText (text, size).isEmpty();
    juce::MemoryBlock decoded;

    if (zerval::state::decodeLv2StateText (text, size, decoded) != accepted)
        __builtin_trap();

    if (! accepted)
    {
        if (decoded.getSize() != 0)
            __builtin_trap();

        return;
    }

    if (decoded.getSize() == 0 || decoded.getSize() > zerval::state::maxStateBytes
        || decoded.getSize()
               != (size_t) juce::String (text, (size_t) juce::jmin<size_t> (size, 8)).getLargeIntValue())
        __builtin_trap();

    store.restore (decoded.getData(), decoded.getSize());
}

/** The state path of the VST3 wrapper: the split stays inside the input, and the plug-in's part
    goes through the state store like any state. */
void tryAsVst3State (const uint8_t* data, size_t size, zerval::state::StateStore& store)
{
    const auto parts = zerval::vst3::splitVst3State (data, size);

    if (! parts.has_value())
        return;

    if (parts->pluginBytes > size)
        __builtin_trap();

    // Only a state that ends in the wrapper's text has a private part, and only one can be shorter.
    if (parts->pluginBytes < size
        && (size < 15 || std::memcmp (data + size - 15, "JUCEPrivateData", 15) != 0))
        __builtin_trap();

    if (parts->pluginBytes > 0)
        store.restore (data, parts->pluginBytes);
}

/** The input as the record of copied factory presets: whatever it holds, the installer finishes,
    keeps every preset whole and leaves a record that is a regular file. */
void tryAsFactoryRecord (const uint8_t* data, size_t size)
{
    const auto factory = presetFolder().getChildFile (zerval::presets::factoryFolderName);
    const auto record = factory.getChildFile (".installed");

    if (! record.replaceWithData (data, size) && size > 0)
        __builtin_trap();

    if (zerval::presets::installFactoryPresets (presetFolder()).failed())
        __builtin_trap();

    for (const auto& preset : zerval::presets::factoryPresets())
    {
        juce::MemoryBlock copy;

        if (! factory.getChildFile (preset.fileName).loadFileAsData (copy)
            || copy != juce::MemoryBlock (preset.data, preset.size))
            __builtin_trap();
    }

    if (! record.existsAsFile())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const zerval::fuzz::InputScope scope;
    auto& h = host();
    auto& store = h.store;

    const auto checked = zerval::state::checkStateBlob (data, size, "PARAMS");
    const auto restored = store.restore (data, size);

    // The check and the restore agree, and a refusal always says why.
    if ((checked.xml != nullptr) != restored.wasOk()
        || (restored.failed() && restored.getErrorMessage().isEmpty()))
        __builtin_trap();

    // Whatever state got in, the audio stays finite and within reach of the master gain.
    auto& e = engine();

    if (store.takeRestore())
        e.jumpGainToTarget();

    e.setSettings (zerval::dsp::settingsFor (h.controls.read(), sampleRate));

    float left[blockSize], right[blockSize];
    float* channels[] = { left, right };

    for (int i = 0; i < blockSize; ++i)
    {
        left[i] = std::sin ((float) i * 0.3f) * 0.5f;
        right[i] = std::sin ((float) i * 0.3f + 1.0f) * 0.5f;
    }

    e.process (channels, 2, blockSize);

    for (auto* channel : channels)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (channel[i]) || std::abs (channel[i]) > 1000.0f)
                __builtin_trap();

    // A restored state saves and restores to itself.
    if (restored.wasOk())
    {
        juce::MemoryBlock saved, again;
        store.capture (saved);

        if (store.restore (saved.getData(), saved.getSize()).failed())
            __builtin_trap();

        store.capture (again);

        if (saved != again)
            __builtin_trap();
    }

    tryAsLv2StateString (data, size, store);
    tryAsVst3State (data, size, store);
    tryAsFactoryRecord (data, size);

    return 0;
}
