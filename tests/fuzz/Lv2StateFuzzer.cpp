// libFuzzer target: the LV2 plug-in of this build, loaded as a host loads it, restores each input
// as the state string of a host's project through its state interface (the wrapper's check, then
// the framework's decoder, then the state store). Whatever the string, nothing crashes, and a
// string the check refuses leaves the state the plug-in saves unchanged.

#include "FuzzSupport.h"
#include "state/Lv2StateText.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
/** The host's URI map: one number per URI, handed out in order. */
class UriMap
{
public:
    LV2_URID map (const char* uri) { return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second; }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri)
        { return static_cast<UriMap*> (handle)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

/** The plug-in's binary, opened once, with one instance made as a host makes it. */
class LoadedPlugin
{
public:
    LoadedPlugin()
    {
        library = dlopen (ZERVAL_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            fail (dlerror());

        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;

        if (descriptor == nullptr)
            fail ("the binary has no LV2 plug-in");

        options[0] = { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__maxBlockLength),
            sizeof (maxBlockLength), uris.map (LV2_ATOM__Int), &maxBlockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        const auto bundle =
            std::string (ZERVAL_LV2_BINARY).substr (0, std::string (ZERVAL_LV2_BINARY).rfind ('/') + 1);
        instance = descriptor->instantiate (descriptor, 48000.0, bundle.c_str(), features);
        state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

        if (instance == nullptr || state == nullptr)
            fail ("the plug-in cannot be instantiated or has no state interface");

        stateKey = uris.map (ZERVAL_LV2_URI ":StateString");
        stringType = uris.map (LV2_ATOM__String);
    }

    /** The state string the plug-in saves. */
    std::string save()
    {
        std::string saved;
        state->save (instance, store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        return saved;
    }

    /** Hands the plug-in `text` as the stored state string. */
    void restore (const char* text, size_t size)
    {
        Stored stored { this, text, size };
        state->restore (instance, retrieve, &stored, 0, features);
    }

    void cleanup()
    {
        descriptor->cleanup (instance);
        instance = nullptr;
    }

private:
    struct Stored
    {
        LoadedPlugin* plugin;
        const char* text;
        size_t size;
    };

    [[noreturn]] static void fail (const char* why)
    {
        std::fprintf (stderr, "LV2 state fuzzer: %s\n", why);
        std::abort();
    }

    static LV2_State_Status store (LV2_State_Handle handle, uint32_t, const void* value, size_t size,
        uint32_t, uint32_t)
    {
        static_cast<std::string*> (handle)->assign (static_cast<const char*> (value), size);
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
        uint32_t* flags)
    {
        const auto* stored = static_cast<const Stored*> (handle);

        if (key != stored->plugin->stateKey)
            return nullptr;

        *size = stored->size;
        *type = stored->plugin->stringType;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return stored->text;
    }

    UriMap uris;
    int32_t maxBlockLength = 512;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature { LV2_URID__map, &uris.feature };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    const LV2_Feature* features[4] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
    LV2_URID stateKey = 0, stringType = 0;
};

LoadedPlugin& plugin()
{
    static auto* p = []
    {
        auto* created = new LoadedPlugin();

        // The instance goes before the plug-in's own statics (registered when it was opened).
        std::atexit ([] { plugin().cleanup(); });
        return created;
    }();
    return *p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const zerval::fuzz::InputScope scope;
    auto& p = plugin();
    const auto* text = reinterpret_cast<const char*> (data);

    const auto before = p.save();
    p.restore (text, size);

    if (zerval::state::checkLv2StateText (text, size).isNotEmpty() && p.save() != before)
        __builtin_trap();

    return 0;
}
