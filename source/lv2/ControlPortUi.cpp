// The LV2 editor that hosts load: JUCE's (entry point renamed for this target, see
// CMakeLists.txt), given JUCE's own plug-in instance where the host hands over ours, and telling
// the host about every value the processor announces (a knob turned in the editor, a preset opened
// in its browser), so that the host's controls for the parameter ports follow.
//
// While the editor is open it also hands the host, at each idle call, the processor's value for
// any port that held another in the plug-in's last cycle: after a session saved before the ports
// existed, the host shows the ports' defaults while the state decides the sound, and the host's
// controls (and the lanes that start from them) take the true values once the editor opens.
#undef lv2_descriptor
#undef lv2ui_descriptor

#include "lv2/ControlPortLayout.h"

#include "lv2/Lv2Sdk.h"
#include "lv2/ParameterSets.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" const LV2UI_Descriptor* zerval_juce_lv2ui_descriptor (uint32_t index);

namespace zerval::lv2
{
LV2_Handle juceHandle (LV2_Handle handle);
float valueForPort (LV2_Handle handle, uint32_t parameter);

namespace
{
    const LV2UI_Descriptor& juceUi() { return *zerval_juce_lv2ui_descriptor (0); }

    struct HostLink
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        LV2_Handle plugin = nullptr; // ours, when the host gives instance access
        LV2_URID eventTransfer = 0;
        ParameterSets sets;
    };

    // By JUCE's editor handle, which is what the host holds. Message thread only.
    std::map<LV2UI_Handle, HostLink>& links()
    {
        static std::map<LV2UI_Handle, HostLink> m;
        return m;
    }

    HostLink makeLink (LV2UI_Write_Function write, LV2UI_Controller controller, const LV2_URID_Map& map)
    {
        const auto urid = [&] (const char* uri) { return map.map (map.handle, uri); };
        HostLink link;
        link.write = write;
        link.controller = controller;
        link.eventTransfer = urid (LV2_ATOM__eventTransfer);
        link.sets = ParameterSets (map);

        return link;
    }

    LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
        LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
        const LV2_Feature* const* features)
    {
        const LV2_URID_Map* map = nullptr;
        LV2_Handle plugin = nullptr;
        LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, nullptr };
        std::vector<const LV2_Feature*> forJuce;

        for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        {
            if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
                map = static_cast<const LV2_URID_Map*> ((*f)->data);

            if (std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*f)->data != nullptr)
            {
                plugin = (*f)->data;
                instanceAccess.data = juceHandle (plugin);
                forJuce.push_back (&instanceAccess);
                continue;
            }

            forJuce.push_back (*f);
        }

        forJuce.push_back (nullptr);
        auto ui =
            juceUi().instantiate (&juceUi(), pluginUri, bundle, write, controller, widget, forJuce.data());

        if (ui != nullptr && map != nullptr)
        {
            links()[ui] = makeLink (write, controller, *map);
            links()[ui].plugin = plugin;
        }

        return ui;
    }

    void cleanup (LV2UI_Handle ui)
    {
        links().erase (ui);
        juceUi().cleanup (ui);
    }

    /** A value the processor announces goes to the host's control port for that parameter. */
    void followAnnouncement (const HostLink& link, const LV2_Atom& atom)
    {
        std::size_t parameter = 0;
        float value = 0.0f;

        if (link.sets.read (atom, parameter, value))
            link.write (link.controller, firstParameterPort + (uint32_t) parameter, sizeof (float), 0,
                &value);
    }

    /** The processor's values for the ports that held others in the plug-in's last cycle. */
    void handOverValues (const HostLink& link)
    {
        if (link.plugin == nullptr)
            return;

        for (uint32_t i = 0; i < numParameterPorts; ++i)
            if (const auto value = valueForPort (link.plugin, i); std::isfinite (value))
                link.write (link.controller, firstParameterPort + i, sizeof (float), 0, &value);
    }

    const LV2UI_Idle_Interface* juceIdle()
    {
        return juceUi().extension_data != nullptr ? static_cast<const LV2UI_Idle_Interface*> (
                   juceUi().extension_data (LV2_UI__idleInterface))
                                                  : nullptr;
    }

    int idle (LV2UI_Handle ui)
    {
        const auto* inner = juceIdle();
        const auto result = inner != nullptr && inner->idle != nullptr ? inner->idle (ui) : 0;

        if (const auto it = links().find (ui); it != links().end())
            handOverValues (it->second);

        return result;
    }

    const void* extensionData (const char* uri)
    {
        static const LV2UI_Idle_Interface idleInterface { idle };

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0 && juceIdle() != nullptr)
            return &idleInterface;

        return juceUi().extension_data != nullptr ? juceUi().extension_data (uri) : nullptr;
    }

    void portEvent (LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (isParameterPort (port))
            return; // JUCE's editor reads the processor itself

        juceUi().port_event (ui, port, size, format, buffer);
        const auto it = links().find (ui);

        if (it != links().end() && port == notifyOutputPort && format == it->second.eventTransfer
            && size >= sizeof (LV2_Atom))
            followAnnouncement (it->second, *static_cast<const LV2_Atom*> (buffer));
    }
} // namespace
} // namespace zerval::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    using namespace zerval::lv2;

    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor descriptor { juceUi().URI, instantiate, cleanup, portEvent, extensionData };
    return &descriptor;
}
