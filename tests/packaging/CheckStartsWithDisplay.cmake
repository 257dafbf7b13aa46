# The stand-alone app on the test's X display opens its window and keeps running until stopped.
#   -DAPP=path/to/Zerval -DWORK_DIR=scratch folder (its HOME)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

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
