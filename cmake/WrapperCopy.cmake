# Builds one of JUCE's plug-in wrappers from a changed copy of its source: writes `text` to
# `copy` (only when it changes, so a reconfigure rebuilds nothing) and puts the copy in place of
# `original` among the sources of JUCE's wrapper library `library`. Every plug-in target links
# each wrapper library; only the matching format compiles its contents.
function(zerval_use_wrapper_copy library original copy text)
    file(WRITE "${copy}.new" "${text}")
    configure_file("${copy}.new" "${copy}" COPYONLY)

    get_target_property(sources ${library} INTERFACE_SOURCES)
    list(FIND sources "${original}" index)

    if(index EQUAL -1)
        message(FATAL_ERROR "JUCE's ${library} does not list ${original}")
    endif()

    list(REMOVE_ITEM sources "${original}")
    list(APPEND sources "${copy}")
    set_property(TARGET ${library} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
