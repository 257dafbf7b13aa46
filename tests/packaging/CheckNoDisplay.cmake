# The stand-alone app started without a usable X display: exit status 1 and one line saying it
# needs an X display, for DISPLAY unset and for a display that does not exist.
#   -DAPP=path/to/Zerval -DWORK_DIR=scratch folder (its HOME)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

foreach(display IN ITEMS "<unset>" ":1999")
    if(display STREQUAL "<unset>")
        set(env_args --unset=DISPLAY)
    else()
        set(env_args "DISPLAY=${display}")
    endif()

    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY "HOME=${WORK_DIR}" ${env_args} "${APP}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE out
        ERROR_VARIABLE err
        TIMEOUT 60)

    string(STRIP "${err}" message)
    string(REGEX MATCHALL "\n" newlines "${message}")
    list(LENGTH newlines extra_lines)

    if(NOT status EQUAL 1)
        message(FATAL_ERROR "DISPLAY ${display}: exit status '${status}', expected 1\nstderr: ${err}")
    endif()
    if(NOT extra_lines EQUAL 0 OR NOT message MATCHES "needs an X display \\(XWayland works\\)")
        message(FATAL_ERROR "DISPLAY ${display}: expected one line about the X display, got:\n${err}")
    endif()
    message(STATUS "DISPLAY ${display}: status 1, \"${message}\"")
endforeach()

# Nothing of Zerval's own is written (system libraries may leave caches of their own).
file(GLOB_RECURSE written "${WORK_DIR}/*")
list(FILTER written INCLUDE REGEX "[Zz]erval|Quorlax")
if(written)
    message(FATAL_ERROR "the app wrote files although it could not start: ${written}")
endif()
