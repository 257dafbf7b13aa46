# The stand-alone app on the test's X display opens its window and keeps running until stopped.
#   -DAPP=path/to/Zerval -DWORK_DIR=scratch folder (its HOME)
#   -DNESTED_SETTINGS=ON: starts on a settings file of 20,000 nested elements, which the app
#   must move aside (saying so) instead of handing it to the framework's recursive parser
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(settings "${WORK_DIR}/.config/Zerval.settings")
if(NESTED_SETTINGS)
    string(REPEAT "<a>" 20000 open)
    string(REPEAT "</a>" 20000 close)
    file(WRITE "${settings}" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>${open}${close}</PROPERTIES>\n")
    file(SHA256 "${settings}" nestedHash)
endif()

if("$ENV{DISPLAY}" STREQUAL "")
    message(FATAL_ERROR "needs an X display (run through tools/with-display.sh)")
endif()

# timeout's status 124 means the app was still running when it was stopped.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "HOME=${WORK_DIR}" timeout 6 "${APP}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)

# Shown, so that CTest fails on any JUCE assertion or leak report in it.
message(STATUS "output of the app:\n${out}${err}")

if(NOT status EQUAL 124)
    message(FATAL_ERROR "the app ended with status '${status}' before it was stopped\n${out}\n${err}")
endif()

if(NESTED_SETTINGS)
    if(NOT err MATCHES "Zerval.settings could not be read \\(its XML nests elements too deeply\\)")
        message(FATAL_ERROR "the app did not say that it could not read its settings:\n${err}")
    endif()
    file(SHA256 "${settings}.unreadable" keptHash)
    if(NOT keptHash STREQUAL nestedHash)
        message(FATAL_ERROR "the unreadable settings file was not kept as Zerval.settings.unreadable")
    endif()
endif()
