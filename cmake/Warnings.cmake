# Strict warnings for our own sources only: JUCE's module sources are compiled into the same
# targets and must never fail the build.
set(ZERVAL_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder
    -Wsign-compare -Wunused-parameter -Wstrict-aliasing -Wconversion -Wno-missing-field-initializers -Wzero-as-null-pointer-constant
    -Werror)
if(JUCE_MODULES_DIR)
    list(APPEND ZERVAL_WARNING_FLAGS -isystem ${JUCE_MODULES_DIR})
endif()

function(zerval_enable_warnings)
    foreach(file IN LISTS ARGN)
        if(file MATCHES "\\.cpp$")
            set_property(SOURCE "${file}" APPEND PROPERTY COMPILE_OPTIONS ${ZERVAL_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
