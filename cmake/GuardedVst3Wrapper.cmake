# JUCE's VST3 wrapper applies only the last point of each parameter queue a host sends, and to
# the whole process block, so automation whose points fall inside a block takes effect at the
# block's start (a host cycle early in Ardour). The VST3 plug-in is therefore compiled from a copy
# of JUCE's own wrapper in which the block runs in segments that start at the queued points, each
# applied at its own sample offset (source/vst3/SegmentsAtParameterPoints.h); the processor gives
# the same output for any split of a block. The copy is made from the installed JUCE at configure
# time; if JUCE's code there ever changes, configuring fails instead of building a plug-in whose
# automation lands early again.

get_target_property(_zerval_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_zerval_vst3_original "${_zerval_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(_zerval_vst3_wrapper "${_zerval_juce_modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(_zerval_vst3_segmented "${CMAKE_BINARY_DIR}/segmented-vst3/juce_VST3_Wrapper_Segmented.cpp")

file(READ "${_zerval_vst3_wrapper}" _zerval_vst3_text)

# Replaces `from` by `to` in the copy; fails the configure if JUCE's text is not there once.
function(_zerval_vst3_replace what from to)
    string(FIND "${_zerval_vst3_text}" "${from}" _first)
    string(FIND "${_zerval_vst3_text}" "${from}" _last REVERSE)

    if(_first EQUAL -1 OR NOT _first EQUAL _last)
        message(FATAL_ERROR "${what} in ${_zerval_vst3_wrapper} is not the one "
            "cmake/GuardedVst3Wrapper.cmake changes: check the new JUCE's VST3 process() and update the change.")
    endif()

    string(REPLACE "${from}" "${to}" _text "${_zerval_vst3_text}")
    set(_zerval_vst3_text "${_text}" PARENT_SCOPE)
endfunction()

# 1. The points are no longer applied before the audio runs ...
_zerval_vst3_replace("The parameter changes before processing" [=[        midiBuffer.clear();

        if (data.inputParameterChanges != nullptr)
            processParameterChanges (*data.inputParameterChanges);
]=] [=[        midiBuffer.clear();

        // Zerval: the queued parameter points are applied at their sample offsets while the audio
        // runs (processAudio), or all at once when the host only flushes parameters (below).
        static_assert (! JucePlugin_WantsMidiInput && ! JucePlugin_ProducesMidiOutput,
                       "processAudio runs a block in segments and hands them no MIDI");
]=])

# 2. ... but where the host only flushes parameters, every queue's last point applies at once ...
_zerval_vst3_replace("The audio processing call" [=[            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudio<double> (data);
            else jassertfalse;
        }
]=] [=[            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudio<double> (data);
            else jassertfalse;
        }
        else if (data.inputParameterChanges != nullptr)
        {
            processParameterChanges (*data.inputParameterChanges);
        }
]=])

# 3. ... and the block runs in segments that start at the points, each applied at its own sample.
_zerval_vst3_replace("The processor call in processAudio" [=[            if (pluginInstance->isSuspended())
            {
                buffer.clear();
            }
            else
            {
                // processBlockBypassed should only ever be called if the AudioProcessor doesn't
                // return a valid parameter from getBypassParameter
                if (pluginInstance->getBypassParameter() == nullptr && comPluginInstance->getBypassParameter()->getValue() >= 0.5f)
                    pluginInstance->processBlockBypassed (buffer, midiBuffer);
                else
                    pluginInstance->processBlock (buffer, midiBuffer);
            }
]=] [=[            // Zerval: the block runs in segments that start where the host's queued parameter
            // points fall, each point applied at its own sample offset (the bypass and program
            // parameters too). Each segment is a view of the block's own channels: no copy, no
            // allocation.
            const auto applyPoint = [this] (Vst::ParamID vstParamID, Vst::ParamValue value)
            {
                if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
                    setValueAndNotifyIfChanged (*param, (float) value);
            };

            zerval::vst3::processInSegmentsAtPoints (data.inputParameterChanges, buffer.getNumSamples(), applyPoint,
                                                     [&] (int start, int length)
            {
                AudioBuffer<FloatType> segment (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

                if (pluginInstance->isSuspended())
                {
                    segment.clear();
                }
                else
                {
                    // processBlockBypassed should only ever be called if the AudioProcessor doesn't
                    // return a valid parameter from getBypassParameter
                    if (pluginInstance->getBypassParameter() == nullptr && comPluginInstance->getBypassParameter()->getValue() >= 0.5f)
                        pluginInstance->processBlockBypassed (segment, midiBuffer);
                    else
                        pluginInstance->processBlock (segment, midiBuffer);
                }
            });
]=])

# 4. The state a host restores is split by our own reader before the framework reads anything in
# it: a private part whose size runs outside the state, or whose tree is not the one the wrapper
# writes, leaves the plug-in as it is (source/vst3/Vst3StateParts.h).
_zerval_vst3_replace("The state restore" [=[        auto size = (uint64) sizeAsInt;

        // Check if this data was written with a newer JUCE version
        // and if it has the JUCE private data magic code at the end
        auto jucePrivDataIdentifierSize = std::strlen (kJucePrivateDataIdentifier);

        if ((size_t) size >= jucePrivDataIdentifierSize + sizeof (int64))
        {
            auto buffer = static_cast<const char*> (data);

            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
]=] [=[        // Zerval: the state is split by a reader that checks the private part before anything
        // reads it; a state it refuses changes nothing.
        const auto parts = zerval::vst3::splitVst3State (data, sizeAsInt > 0 ? (size_t) sizeAsInt : 0);

        if (! parts.has_value())
            return;

        if (parts->bypass.has_value() && pluginInstance->getBypassParameter() == nullptr)
            setBypassed (*parts->bypass);

        if (parts->pluginBytes > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (parts->pluginBytes));
]=])

_zerval_vst3_replace("The includes" [=[#include <juce_audio_processors/format_types/juce_VST3Common.h>
]=] [=[#include <juce_audio_processors/format_types/juce_VST3Common.h>

#include "vst3/SegmentsAtParameterPoints.h"
#include "vst3/Vst3StateParts.h"
]=])

# The copy lives in the build folder: its own headers are found from the modules' folder.
string(REPLACE "#include \"../utility/" "#include \"juce_audio_plugin_client/utility/" _zerval_vst3_text
    "${_zerval_vst3_text}")

zerval_use_wrapper_copy(juce_audio_plugin_client_VST3 "${_zerval_vst3_original}" "${_zerval_vst3_segmented}" "${_zerval_vst3_text}")
