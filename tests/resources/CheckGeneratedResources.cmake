# Runs a generator into a scratch folder and compares every file with the committed folder.
#   -DPYTHON=... -DGENERATOR=tools/resources/generate.py (a Python script), or -DPROGRAM=... (a
#   built program), each taking --out FOLDER
#   -DCOMMITTED=resources -DCOUNT=31 -DSOURCE_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

if(PROGRAM)
    set(generator "${PROGRAM}")
else()
    set(generator "${PYTHON}" "${SOURCE_DIR}/${GENERATOR}")
endif()

execute_process(
    COMMAND ${generator} --out "${WORK_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "generator failed: ${result}")
endif()

set(folder "${SOURCE_DIR}/${COMMITTED}")
file(GLOB committed RELATIVE "${folder}" "${folder}/*")
file(GLOB generated RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(SORT committed)
list(SORT generated)
if(NOT committed STREQUAL generated)
    message(FATAL_ERROR "file lists differ:\n committed: ${committed}\n generated: ${generated}")
endif()

list(LENGTH committed count)
if(NOT count EQUAL COUNT)
    message(FATAL_ERROR "expected ${COUNT} files in ${COMMITTED}, found ${count}")
endif()

foreach(name IN LISTS committed)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files "${folder}/${name}" "${WORK_DIR}/${name}"
        RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${COMMITTED}/${name} differs from the generator's output")
    endif()
endforeach()
message(STATUS "all ${count} files in ${COMMITTED} match the generator")
