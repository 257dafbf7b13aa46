// The LV2 plug-in that hosts load: JUCE's LV2 plug-in (whose entry point is renamed for this
// target, see CMakeLists.txt) behind one input control port per parameter. Hosts such as Ardour
// read a control port's toggled, enumeration, scale points and unit and show its value, none of
// which they do for the parameters JUCE's wrapper describes as properties.
//
// A port the host moves becomes a patch:Set message in front of the host's own events on JUCE's
// control input, so the processor sees it the way it sees a property set. After a state restore
// the ports are taken as they stand: the restored state decides the sound (a session saved before
// the ports existed holds the values only in the state), and a later move of a port is applied.
//
// Each cycle also notes the value the processor has for each parameter (from the ports, from the
// host's property messages and from what the processor announces on JUCE's notification output)
// and publishes, for the editor, the values the host's ports lack: a plug-in cannot set its own
// input ports, but its editor can ask the host to (see ControlPortUi.cpp).
#undef lv2_descriptor
#undef lv2ui_descriptor

#include "lv2/ControlPortLayout.h"

#include "lv2/Lv2Sdk.h"
#include "lv2/ParameterSets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

extern "C" const LV2_Descriptor* zerval_juce_lv2_descriptor (uint32_t index);

namespace zerval::lv2
{
namespace
{
    // Room for the host's events of one cycle plus one message per parameter. A host that sends
    // more in one cycle than fits gets its events through unchanged and the ports a cycle later.
    constexpr size_t controlBufferBytes = 65536;

    const LV2_Descriptor& juceDescriptor() { return *zerval_juce_lv2_descriptor (0); }

    struct Instance
    {
        LV2_Handle juce = nullptr;
        LV2_URID_Map map {};
        LV2_Atom_Forge forge {};
        ParameterSets sets;
        LV2_URID atomSequence = 0;

        std::array<const float*, numParameterPorts> ports {};
        std::array<float, numParameterPorts> applied {}; // the values the processor has from each port
        std::atomic<bool> adoptPorts { false };

        // The processor's value of each parameter as far as the messages show (audio thread), and
        // for the editor that value where the host's port held another in the last cycle, or NaN.
        std::array<float, numParameterPorts> processorValues {};
        std::array<std::atomic<float>, numParameterPorts> valuesForPorts {};

        const LV2_Atom_Sequence* hostControl = nullptr;
        const LV2_Atom_Sequence* notify = nullptr;
        std::vector<uint8_t> control = std::vector<uint8_t> (controlBufferBytes);
    };

    const LV2_URID_Map* findMap (const LV2_Feature* const* features)
    {
        for (auto* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
                return static_cast<const LV2_URID_Map*> ((*f)->data);

        return nullptr;
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle,
        const LV2_Feature* const* features)
    {
        const auto* map = findMap (features);
        auto juce = map != nullptr ? juceDescriptor().instantiate (&juceDescriptor(), rate, bundle, features)
                                   : nullptr;

        if (juce == nullptr)
            return nullptr;

        auto* self = new Instance;
        self->juce = juce;
        self->map = *map;
        lv2_atom_forge_init (&self->forge, &self->map);
        self->sets = ParameterSets (*map);
        self->atomSequence = map->map (map->handle, LV2_ATOM__Sequence);

        const auto& table = parameterTable();

        for (size_t i = 0; i < numParameterPorts; ++i)
        {
            self->applied[i] = effectiveDefault (table[i]);
            self->processorValues[i] = self->applied[i];
            self->valuesForPorts[i].store (std::numeric_limits<float>::quiet_NaN());
        }

        return self;
    }

    void connectPort (LV2_Handle handle, uint32_t port, void* data)
    {
        auto* self = static_cast<Instance*> (handle);

        if (isParameterPort (port))
            self->ports[port - firstParameterPort] = static_cast<const float*> (data);
        else if (port == controlInputPort)
            self->hostControl = static_cast<const LV2_Atom_Sequence*> (data);
        else
        {
            if (port == notifyOutputPort)
                self->notify = static_cast<const LV2_Atom_Sequence*> (data);

            juceDescriptor().connect_port (self->juce, port, data);
        }
    }

    void noteSets (Instance& self, const LV2_Atom_Sequence* sequence)
    {
        // Before a plug-in has written its output, the host's buffer is no sequence.
        if (sequence == nullptr || sequence->atom.type != self.atomSequence)
            return;

        for (auto* event = lv2_atom_sequence_begin (&sequence->body);
             ! lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event);
             event = lv2_atom_sequence_next (event))
        {
            std::size_t parameter = 0;
            float value = 0.0f;

            if (self.sets.read (event->body, parameter, value))
                self.processorValues[parameter] = value;
        }
    }

    bool sameValue (float a, float b) { return std::abs (a - b) <= 1.0e-6f * std::max (1.0f, std::abs (b)); }

    /** For each parameter, the processor's value where the host's port held another this cycle. */
    void publishValuesForPorts (Instance& self)
    {
        for (size_t i = 0; i < numParameterPorts; ++i)
        {
            const auto processor = self.processorValues[i];
            const bool lacking =
                self.ports[i] != nullptr
                && ! (std::isfinite (*self.ports[i]) && sameValue (*self.ports[i], processor));
            self.valuesForPorts[i].store (lacking ? processor : std::numeric_limits<float>::quiet_NaN(),
                std::memory_order_relaxed);
        }
    }

    bool forgeSet (Instance& self, LV2_URID property, float value)
    {
        auto* forge = &self.forge;
        LV2_Atom_Forge_Frame frame;

        return lv2_atom_forge_frame_time (forge, 0) != 0
               && lv2_atom_forge_object (forge, &frame, 0, self.sets.patchSet) != 0
               && lv2_atom_forge_key (forge, self.sets.patchProperty) != 0
               && lv2_atom_forge_urid (forge, property) != 0
               && lv2_atom_forge_key (forge, self.sets.patchValue) != 0
               && lv2_atom_forge_float (forge, value) != 0 && (lv2_atom_forge_pop (forge, &frame), true);
    }

    /** JUCE's control input for this cycle: the ports that moved, then the host's events. False
        when they do not fit, and nothing is taken as applied. */
    bool buildControlInput (Instance& self)
    {
        auto* forge = &self.forge;
        lv2_atom_forge_set_buffer (forge, self.control.data(), self.control.size());
        LV2_Atom_Forge_Frame sequence;

        if (lv2_atom_forge_sequence_head (forge, &sequence, 0) == 0)
            return false;

        std::array<float, numParameterPorts> moved = self.applied;

        for (size_t i = 0; i < numParameterPorts; ++i)
        {
            // A value that is not a number is no position of any control.
            if (self.ports[i] == nullptr || *self.ports[i] == self.applied[i]
                || ! std::isfinite (*self.ports[i]))
                continue;

            moved[i] = *self.ports[i];

            if (! forgeSet (self, self.sets.property (i), moved[i]))
                return false;
        }

        if (self.hostControl != nullptr)
        {
            for (auto* event = lv2_atom_sequence_begin (&self.hostControl->body);
                 ! lv2_atom_sequence_is_end (&self.hostControl->body, self.hostControl->atom.size, event);
                 event = lv2_atom_sequence_next (event))
            {
                const auto bytes = (uint32_t) sizeof (LV2_Atom) + event->body.size;

                if (lv2_atom_forge_frame_time (forge, event->time.frames) == 0
                    || lv2_atom_forge_raw (forge, &event->body, bytes) == 0)
                    return false;

                lv2_atom_forge_pad (forge, bytes);
            }
        }

        lv2_atom_forge_pop (forge, &sequence);

        for (size_t i = 0; i < numParameterPorts; ++i)
            if (moved[i] != self.applied[i])
                self.processorValues[i] = moved[i];

        self.applied = moved;
        return true;
    }

    void run (LV2_Handle handle, uint32_t numSamples)
    {
        auto& self = *static_cast<Instance*> (handle);

        if (self.adoptPorts.exchange (false))
            for (size_t i = 0; i < numParameterPorts; ++i)
                if (self.ports[i] != nullptr)
                    self.applied[i] = *self.ports[i];

        const void* input =
            buildControlInput (self) ? static_cast<const void*> (self.control.data()) : self.hostControl;
        juceDescriptor().connect_port (self.juce, controlInputPort, const_cast<void*> (input));

        // The host's property messages, then what the processor announces after them.
        noteSets (self, self.hostControl);
        juceDescriptor().run (self.juce, numSamples);
        noteSets (self, self.notify);
        publishValuesForPorts (self);
    }

    void activate (LV2_Handle handle)
    {
        if (auto* f = juceDescriptor().activate)
            f (static_cast<Instance*> (handle)->juce);
    }

    void deactivate (LV2_Handle handle)
    {
        if (auto* f = juceDescriptor().deactivate)
            f (static_cast<Instance*> (handle)->juce);
    }

    void cleanup (LV2_Handle handle)
    {
        auto* self = static_cast<Instance*> (handle);
        juceDescriptor().cleanup (self->juce);
        delete self;
    }

    const LV2_State_Interface* juceState()
    {
        return static_cast<const LV2_State_Interface*> (
            juceDescriptor().extension_data (LV2_STATE__interface));
    }

    LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
        uint32_t flags, const LV2_Feature* const* features)
    {
        return juceState()->save (static_cast<Instance*> (handle)->juce, store, state, flags, features);
    }

    LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
        LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
    {
        auto* self = static_cast<Instance*> (handle);
        const auto status = juceState()->restore (self->juce, retrieve, state, flags, features);

        if (status == LV2_STATE_SUCCESS)
            self->adoptPorts = true;

        return status;
    }

    const void* extensionData (const char* uri)
    {
        static const LV2_State_Interface state { saveState, restoreState };

        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return &state;

        // Everything else JUCE offers does not depend on the instance.
        return juceDescriptor().extension_data (uri);
    }
} // namespace

LV2_Handle juceHandle (LV2_Handle handle) { return static_cast<Instance*> (handle)->juce; }

float valueForPort (LV2_Handle handle, uint32_t parameter)
{
    return static_cast<Instance*> (handle)->valuesForPorts[parameter].load (std::memory_order_relaxed);
}
} // namespace zerval::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    using namespace zerval::lv2;

    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor { juceDescriptor().URI, instantiate, connectPort, activate, run,
        deactivate, cleanup, extensionData };
    return &descriptor;
}
