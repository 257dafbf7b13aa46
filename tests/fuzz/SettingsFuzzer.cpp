// libFuzzer target: the stand-alone app's settings file as the check sees it, and what the
// framework then does with a file the check passed: it loads it, reads the audio set-up (channel
// masks and MIDI inputs as the device manager reads them, and the copy it keeps and writes back),
// decodes the stored state and hands it to the state check, builds the state dialogs' starting
// file, and writes the file again in the app's XML form and in the binary form.

#include "FuzzSupport.h"
#include "settings/SettingsFileCheck.h"
#include "state/StateBlobCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <unistd.h>

namespace
{
/** A file of this process's own in memory-backed storage where there is some; each input
    removes its files again. */
juce::File scratchFile (const char* name)
{
    static const auto folder = juce::File ("/dev/shm").isDirectory()
                                   ? juce::File ("/dev/shm")
                                   : juce::File::getSpecialLocation (juce::File::tempDirectory);

    return folder.getChildFile ("zerval-settings-fuzzer-" + juce::String (getpid()) + "-" + name);
}

juce::PropertiesFile::Options optionsFor (juce::PropertiesFile::StorageFormat format)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zerval";
    options.storageFormat = format;
    options.millisecondsBeforeSaving = -1;
    return options;
}

/** What the device manager reads from a stored audio set-up, without opening a device. */
void readAudioSetup (const juce::XmlElement& xml)
{
    juce::BigInteger inputs, outputs;
    inputs.parseString (xml.getStringAttribute ("audioDeviceInChans", "11"), 2);
    outputs.parseString (xml.getStringAttribute ("audioDeviceOutChans", "11"), 2);
    juce::ignoreUnused (xml.getIntAttribute ("audioDeviceBufferSize", 512),
        xml.getDoubleAttribute ("audioDeviceRate", 48000.0), xml.getStringAttribute ("deviceType"));

    for (auto* input : xml.getChildWithTagNameIterator ("MIDIINPUT"))
        juce::ignoreUnused (input->getStringAttribute ("identifier"));

    // The device manager keeps a copy of the set-up it was given, and stores it again at the end.
    const juce::XmlElement kept (xml);
    juce::ignoreUnused (kept.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const zerval::fuzz::InputScope scope;
    const juce::MemoryBlock contents (data, size);
    const auto reason = zerval::settings::checkSettingsData (contents, zerval::settings::maxAppSettingsBytes);

    if (reason.isNotEmpty())
        return 0;

    const auto file = scratchFile ("Zerval.settings");
    const auto binaryFile = scratchFile ("binary.settings");
    file.replaceWithData (data, size);

    {
        juce::PropertiesFile settings (file, optionsFor (juce::PropertiesFile::storeAsXML));

        if (auto setup = settings.getXmlValue ("audioSetup"))
            readAudioSetup (*setup);

        juce::MemoryBlock state;

        if (state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0)
            juce::ignoreUnused (zerval::state::checkStateBlob (state.getData(), state.getSize(), "PARAMS"));

        juce::ignoreUnused (settings.getIntValue ("windowX"), settings.getIntValue ("windowY"),
            settings.getBoolValue ("shouldMuteInput", true),
            juce::File (settings.getValue ("lastStateFile")));

        // Written again as the app writes it, and in the binary form.
        settings.save();

        juce::PropertiesFile binary (binaryFile, optionsFor (juce::PropertiesFile::storeAsCompressedBinary));
        binary.addAllPropertiesFrom (settings);
        binary.save();
    }

    file.deleteFile();
    binaryFile.deleteFile();
    return 0;
}
