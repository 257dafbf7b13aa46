# The stand-alone app on the test's X display opens its window and keeps running until stopped by
# SIGTERM, as at logout; it then quits as when its window is closed, its state saved in its settings.
#   -DAPP=path/to/Zerval -DWORK_DIR=scratch folder (its HOME)
#   -DNESTED_SETTINGS=ON: starts on a settings file of 20,000 nested elements, which the app
#   must move aside (saying so) instead of handing it to the framework's recursive parser
#   -DSETTINGS=file: starts on that settings file, which the app must move aside (saying so)
#   -DCONFIG_NOT_WRITABLE=ON: ~/.config is a file, so no settings can be saved; the app must say so
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(settings "${WORK_DIR}/.config/Zerval.settings")
if(NESTED_SETTINGS)
    string(REPEAT "<a>" 20000 open)
    string(REPEAT "</a>" 20000 close)
    file(WRITE "${settings}" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>${open}${close}</PROPERTIES>\n")
    file(SHA256 "${settings}" nestedHash)
elseif(SETTINGS)
    file(MAKE_DIRECTORY "${WORK_DIR}/.config")
    file(COPY_FILE "${SETTINGS}" "${settings}")
    file(SHA256 "${settings}" nestedHash)
elseif(CONFIG_NOT_WRITABLE)
    file(WRITE "${WORK_DIR}/.config" "not a folder\n")
endif()

if("$ENV{DISPLAY}" STREQUAL "")
    message(FATAL_ERROR "needs an X display (run through tools/with-display.sh)")
endif()

# timeout's status 124 means the app was still running when it was stopped.
# A hostile settings file once kept the app from starting for minutes: the time-out also ends a
# run that hangs in its quit.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "HOME=${WORK_DIR}" timeout -k 20 6 "${APP}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)

# Shown, so that CTest fails on any JUCE assertion or leak report in it.
message(STATUS "output of the app:\n${out}${err}")

if(NOT status EQUAL 124)
    message(FATAL_ERROR "the app ended with status '${status}' before it was stopped\n${out}\n${err}")
endif()

if(NESTED_SETTINGS OR SETTINGS)
    if(NESTED_SETTINGS)
        set(reason "its XML nests elements too deeply")
    else()
        set(reason "")
    endif()
    if(NOT err MATCHES "Zerval.settings could not be read \\(${reason}")
        message(FATAL_ERROR "the app did not say that it could not read its settings:\n${err}")
    endif()
    file(SHA256 "${settings}.unreadable" keptHash)
    if(NOT keptHash STREQUAL nestedHash)
        message(FATAL_ERROR "the unreadable settings file was not kept as Zerval.settings.unreadable")
    endif()
endif()

if(CONFIG_NOT_WRITABLE)
    if(NOT err MATCHES "Settings cannot be saved to [^\n]*Zerval.settings: the folder [^\n]*.config cannot be created")
        message(FATAL_ERROR "the app did not say that its settings cannot be saved:\n${err}")
    endif()
else()
    # The state is stored only when the app quits: SIGTERM must have quit it normally.
    if(NOT EXISTS "${settings}")
        message(FATAL_ERROR "no settings file after SIGTERM\n${err}")
    endif()
    file(READ "${settings}" saved)
    if(NOT saved MATCHES "name=\"filterState\" val=\"[0-9]+\\.")
        message(FATAL_ERROR "the settings saved after SIGTERM hold no state:\n${saved}")
    endif()
endif()
