# Runs a generator into a scratch folder and compares every file with the committed folder
# (compare_outputs.py: PNGs by their decoded pixels, other files byte for byte).
#   -DPYTHON=... -DGENERATOR=tools/resources/generate.py (a Python script run by PYTHON), or
#   -DPROGRAM=... (a built program), each taking --out FOLDER
#   -DCOMMITTED=resources -DCOUNT=31 -DSOURCE_DIR=... -DWORK_DIR=...
#   -DARGS=--scale=2 (optional): more arguments for the generator
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

if(PROGRAM)
    set(generator "${PROGRAM}")
else()
    set(generator "${PYTHON}" "${SOURCE_DIR}/${GENERATOR}")
endif()

execute_process(
    COMMAND ${generator} ${ARGS} --out "${WORK_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "generator failed: ${result}")
endif()

set(folder "${SOURCE_DIR}/${COMMITTED}")
file(GLOB committed LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
file(GLOB generated LIST_DIRECTORIES false RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(SORT committed)
list(SORT generated)
if(NOT committed STREQUAL generated)
    message(FATAL_ERROR "file lists differ:\n committed: ${committed}\n generated: ${generated}")
endif()

list(LENGTH committed count)
if(NOT count EQUAL COUNT)
    message(FATAL_ERROR "expected ${COUNT} files in ${COMMITTED}, found ${count}")
endif()

# Pictures are compared by their decoded pixels, every other file byte for byte.
execute_process(
    COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/compare_outputs.py" "${folder}" "${WORK_DIR}"
    RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} differs from the generator's output (${differs})")
endif()
message(STATUS "all ${count} files in ${COMMITTED} match the generator")
