/*
 * Loads the plug-in under test through JUCE's own VST3 or LV2 hosting. The constructor searches
 * the folder that holds the LV2 bundle and keeps the URIs it finds. load() then turns the chosen
 * format into a bundle path or a URI, and a shared helper creates the instance from it; failure
 * comes back as nullptr with a message. The reference from pluginHost() is valid only between
 * createPluginHost() and destroyPluginHost().
 */
#include "HostedPlugin.h"

namespace zerval::host
{
namespace
{
    std::unique_ptr<PluginHost> theHost;

    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
        const juce::String& fileOrIdentifier, double sampleRate, int blockSize, juce::String& errorMessage)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrIdentifier);

        // An empty result has no description to take below, so it ends here with a message of its
        // own.
        if (types.isEmpty())
        {
            errorMessage = format.getName() + " finds no plug-in in " + fileOrIdentifier;
            return nullptr;
        }

        return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, errorMessage);
    }
} // namespace

const char* formatName (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

PluginHost::PluginHost()
{
    // JUCE's LV2 hosting reads no LV2_PATH: it is shown the bundle's folder, and the plug-in is
    // then asked for by its URI.
    const juce::File bundle (ZERVAL_LV2_BUNDLE);
    lv2Uris = lv2.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
        false, false);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (Format format, double sampleRate, int blockSize,
    juce::String& errorMessage)
{
    if (format == Format::vst3)
    {
        // The binary sits in <bundle>/Contents/<architecture>/.
        const auto bundle = juce::File (ZERVAL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
        return instantiate (vst3, bundle.getFullPathName(), sampleRate, blockSize, errorMessage);
    }

    // The URI has to be among those the constructor's search found; this message also names the
    // bundle that was searched for.
    if (! lv2Uris.contains (ZERVAL_LV2_URI))
    {
        errorMessage = "LV2 finds no " ZERVAL_LV2_URI " beside " ZERVAL_LV2_BUNDLE;
        return nullptr;
    }

    return instantiate (lv2, ZERVAL_LV2_URI, sampleRate, blockSize, errorMessage);
}

PluginHost& pluginHost() { return *theHost; }
void createPluginHost() { theHost = std::make_unique<PluginHost>(); }
void destroyPluginHost() { theHost.reset(); }
} // namespace zerval::host
