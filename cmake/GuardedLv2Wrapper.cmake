# JUCE's LV2 wrapper decodes the state string a host restores (MemoryBlock::fromBase64Encoding)
# before the processor can check anything, and that decoder allocates whatever size the string
# names: "-1.AAAA" or "99999999999999999999.AAAA" abort the host. The LV2 wrapper is therefore
# compiled from a copy of JUCE's own source in which the restore goes through
# zerval::state::decodeLv2StateText first. The copy is made from the installed JUCE at configure
# time; if JUCE's code there ever changes, configuring fails instead of building an unguarded
# plug-in.

get_target_property(_zerval_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_zerval_lv2_original "${_zerval_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
set(_zerval_lv2_client "${_zerval_juce_modules}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
set(_zerval_lv2_guarded "${CMAKE_BINARY_DIR}/guarded-lv2/juce_LV2_Client_Guarded.cpp")

file(READ "${_zerval_lv2_client}" _zerval_lv2_text)

set(_zerval_lv2_unguarded [=[        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
        processor->setStateInformation (block.getData(), (int) block.getSize());]=])

set(_zerval_lv2_guard [=[        // Zerval: the text is checked before it is decoded; a refused one changes nothing.
        MemoryBlock block;

        if (! zerval::state::decodeLv2StateText (static_cast<const char*> (data), (size_t) size, block))
            return LV2_STATE_ERR_UNKNOWN;

        processor->setStateInformation (block.getData(), (int) block.getSize());]=])

string(FIND "${_zerval_lv2_text}" "${_zerval_lv2_unguarded}" _zerval_lv2_at)

if(_zerval_lv2_at EQUAL -1)
    message(FATAL_ERROR "The state restore in ${_zerval_lv2_client} is not the one "
        "cmake/GuardedLv2Wrapper.cmake guards: check the new JUCE's LV2 state restore and update the guard.")
endif()

string(REPLACE "${_zerval_lv2_unguarded}" "${_zerval_lv2_guard}" _zerval_lv2_text "${_zerval_lv2_text}")
string(REPLACE "#include <fstream>" "#include <fstream>\n\n#include \"state/Lv2StateText.h\"" _zerval_lv2_text
    "${_zerval_lv2_text}")
zerval_use_wrapper_copy(juce_audio_plugin_client_LV2 "${_zerval_lv2_original}" "${_zerval_lv2_guarded}" "${_zerval_lv2_text}")
