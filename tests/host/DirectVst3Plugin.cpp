/*
 * Drives the plug-in's VST3 binary through the SDK's raw interfaces, from loading the module to
 * running a block. The constructor goes from module to factory, component, processor, controller
 * and connection; at the first failure it leaves a message in error and stops. Pointers obtained
 * by then stay set, and unload() lets them go. prepare() has to succeed before process() does any
 * work, as the processing flag links the two. References are counted by hand: each interface
 * pointer held here owns one.
 */
#include "DirectVst3Plugin.h"

#include <cstring>
#include <dlfcn.h>

namespace zerval::host
{
using namespace Steinberg;

namespace
{
    // A successful queryInterface adds a reference, so the caller has to release the result. A
    // null object or a refused interface gives null.
    template <typename Interface>
    Interface* queryFrom (FUnknown* object)
    {
        void* result = nullptr;

        if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
            return nullptr;

        return static_cast<Interface*> (result);
    }

    // Takes the pointer by reference so that it is null after the release; a pointer that was
    // never set is left alone.
    template <typename Interface>
    void releaseAndClear (Interface*& object)
    {
        if (object != nullptr)
            object->release();

        object = nullptr;
    }

    // Null when the library exports no such name, so callers test the result first. Nothing checks
    // the cast: the function type given has to match the export.
    template <typename Function>
    Function symbol (void* library, const char* name)
    {
        return reinterpret_cast<Function> (::dlsym (library, name));
    }
} // namespace

DirectVst3Plugin::DirectVst3Plugin()
{
    // The binary sits in <bundle>/Contents/<architecture>/ under the bundle's own name.
    const auto binary = juce::File (ZERVAL_VST3_BINARY_DIR).getChildFile ("Zerval.so");
    // RTLD_NOW resolves the functions the module needs here, so a missing one shows up as a load
    // error and not in the middle of a test. RTLD_LOCAL keeps the module's symbols from serving
    // libraries loaded later.
    library = ::dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        error = "cannot load " + binary.getFullPathName() + ": " + juce::String (::dlerror());
        return;
    }

    const auto moduleEntry = symbol<bool (*) (void*)> (library, "ModuleEntry");
    const auto getFactory = symbol<IPluginFactory*(PLUGIN_API*) ()> (library, "GetPluginFactory");

    // The order counts: ModuleEntry gets the library handle and has to succeed before the factory
    // is asked for. Each || stops at the first part that fails, so neither function is called
    // through a null pointer.
    if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (library)
        || (factory = getFactory()) == nullptr)
    {
        error = "the module has no working ModuleEntry and GetPluginFactory";
        return;
    }

    // A factory can list several classes, the edit controller among them; only the audio effect
    // category holds the processing component. The loop ends at the first one that can be made.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;

        if (factory->getClassInfo (i, &info) == kResultOk
            && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            void* made = nullptr;

            if (factory->createInstance (info.cid, Vst::IComponent::iid, &made) == kResultOk)
                component = static_cast<Vst::IComponent*> (made);
        }
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
    {
        error = "the factory makes no audio effect component";
        return;
    }

    // The processor is a second interface of the component, so it is queried. The controller is a
    // class of its own: the component names the class ID and the factory makes the object.
    processor = queryFrom<Vst::IAudioProcessor> (component);
    TUID controllerClass;
    void* made = nullptr;

    if (processor == nullptr || component->getControllerClassId (controllerClass) != kResultOk
        || factory->createInstance (controllerClass, Vst::IEditController::iid, &made) != kResultOk)
    {
        error = "the component has no audio processor or edit controller";
        return;
    }

    controller = static_cast<Vst::IEditController*> (made);
    componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);

    // Connected in both directions, so that either side can send messages to the other.
    if (controller->initialize (nullptr) != kResultOk || componentPoint == nullptr
        || controllerPoint == nullptr || componentPoint->connect (controllerPoint) != kResultOk
        || controllerPoint->connect (componentPoint) != kResultOk)
        error = "the component and its controller do not connect";
}

DirectVst3Plugin::~DirectVst3Plugin() { unload(); }

// Takes things down from the running state to the library: stop, deactivate, disconnect,
// terminate, release. ModuleExit and dlclose come last, because each release() runs code inside
// the library. The null checks let it run after a constructor that stopped part of the way.
void DirectVst3Plugin::unload()
{
    if (processing)
    {
        processor->setProcessing (false);
        component->setActive (false);
    }

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    releaseAndClear (componentPoint);
    releaseAndClear (controllerPoint);

    if (controller != nullptr)
        controller->terminate();

    releaseAndClear (controller);
    releaseAndClear (processor);

    if (component != nullptr)
        component->terminate();

    releaseAndClear (component);
    releaseAndClear (factory);

    if (library != nullptr)
    {
        if (const auto moduleExit = symbol<bool (*)()> (library, "ModuleExit"))
            moduleExit();

        ::dlclose (library);
        library = nullptr;
    }
}

// Compares the name with the title of each parameter the controller lists; the first match wins.
// Titles are UTF-16 in the SDK's own character type, hence the cast to JUCE's. Without a
// controller or a match the result is empty.
std::optional<Vst::ParamID> DirectVst3Plugin::parameterId (const juce::String& name) const
{
    if (controller == nullptr)
        return {};

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk
            && juce::String (juce::CharPointer_UTF16 (
                   reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)))
                   == name)
            return info.id;
    }

    return {};
}

bool DirectVst3Plugin::prepare (double sampleRate, int maxBlockSize)
{
    if (processor == nullptr)
        return false;

    // maxBlockSize is the limit the plug-in is told, so blocks given to process() must not be
    // longer.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;

    // The chain keeps the order VST3 expects: bus arrangements and set-up while the component is
    // inactive, then the buses on, then active, then processing. The first refusal ends it and
    // leaves the flag false, which makes process() return false.
    processing = processor->setBusArrangements (&stereo, 1, &stereo, 1) == kResultOk
                 && processor->setupProcessing (setup) == kResultOk
                 && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                 && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                 && component->setActive (true) == kResultOk && processor->setProcessing (true) == kResultOk;
    return processing;
}

bool DirectVst3Plugin::process (juce::AudioBuffer<float>& block, Vst::IParameterChanges* changes)
{
    if (! processing || block.getNumChannels() != 2)
        return false;

    // The input is a copy, as a host hands the plug-in separate input and output buffers.
    juce::AudioBuffer<float> input (block);
    Vst::AudioBusBuffers inputBus, outputBus;
    inputBus.numChannels = outputBus.numChannels = 2;
    float* inputChannels[] = { input.getWritePointer (0), input.getWritePointer (1) };
    // The output pointers lead into the caller's block, so the result replaces its samples. These
    // arrays and the bus structures live on the stack, which is enough because they are needed
    // only during the call.
    float* outputChannels[] = { block.getWritePointer (0), block.getWritePointer (1) };
    inputBus.channelBuffers32 = inputChannels;
    outputBus.channelBuffers32 = outputChannels;

    // Fields not set below keep their null defaults: the plug-in gets no events, no transport
    // context and nowhere to report parameter changes of its own.
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = block.getNumSamples();
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = changes;

    return processor->process (data) == kResultOk;
}
} // namespace zerval::host
